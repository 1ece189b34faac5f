/*
 * Turns termination signals into a close of the window: the handler writes one byte to a socket
 * pair, and the event loop reads it and calls close().
 */
#include "app/main_window_signals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor; the event loop reads the other end.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[0], &byte, 1);
}

} // namespace

bool CloseOnTerminationSignals(QWidget* window)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [target = QPointer<QWidget>(window)] {
        char byte = 0;
        // Takes the byte out, or the notifier would fire again at once.
        [[maybe_unused]] const ssize_t got = read(g_signalPipe[1], &byte, 1);
        if (target)
            target->close();
    });
    // The handlers are installed last, when the pair exists; before that OnSignal would write to
    // descriptor -1.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    return true;
}
