/*
 * Wraps terminal queries, signals and the standard descriptors in plain functions. The signal
 * handler only stores into two lock-free atomics, which the rest of the program polls through
 * Interrupted, InterruptFlag and InterruptSignal; nothing clears them once set.
 */
#include "platform/console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void OnInterrupt(int signal)
{
    int none = 0;
    // Succeeds only while the number is still 0, so SIGTERM after SIGINT still reports SIGINT.
    g_signal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
    g_interrupted.store(true, std::memory_order_relaxed);
}

} // namespace

bool IsTerminal(int stream)
{
    return isatty(stream) == 1;
}

int TerminalColumns(int stream)
{
    winsize size{};
    return ioctl(stream, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void InstallConsoleSignals()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // Interrupted calls that can be restarted go on by themselves instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted()
{
    return g_interrupted.load(std::memory_order_relaxed);
}

const std::atomic<bool>& InterruptFlag()
{
    return g_interrupted;
}

int InterruptSignal()
{
    return g_signal.load(std::memory_order_relaxed);
}

void OpenStandardDescriptors()
{
    // Goes upwards, so the lower descriptors are filled before open picks the lowest free one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open gives the lowest free descriptor, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd)
            close(opened);
    }
}
