#include "ui/desktop_opener.h"

#include "platform/child_process.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 50;
// A failing opener has looked everywhere within this time even on a busy machine (it is
// a shell script that starts a few dozen helpers); one that still runs is running the
// program it found.
constexpr int kStartedAfterMs = 20000;
// After the verdict the opener is only reaped, so it leaves no zombie behind.
constexpr int kReapPollMs = 1000;

// The opener's exit statuses: 2 a file named does not exist, 5 no permission to read it,
// 3 and 4 no program or the program failed to start (1 is a syntax error of ours).
DesktopOpen Verdict(int status)
{
    if (status < 0 || !WIFEXITED(status))
        return DesktopOpen::NoApplication;
    switch (WEXITSTATUS(status)) {
    case 0: return DesktopOpen::Opened;
    case 2: return DesktopOpen::NotFound;
    case 5: return DesktopOpen::Denied;
    default: return DesktopOpen::NoApplication;
    }
}

// Watches one opener until it ends; deletes itself then, or with the application.
class OpenerWatch : public QObject {
public:
    OpenerWatch(int pid, QObject* context, std::function<void(DesktopOpen)> done)
        : QObject(QCoreApplication::instance()), m_pid(pid), m_context(context), m_done(std::move(done))
    {
        connect(&m_poll, &QTimer::timeout, this, &OpenerWatch::Poll);
        m_poll.start(kPollMs);
        m_started.setSingleShot(true);
        connect(&m_started, &QTimer::timeout, this, [this] {
            Report(DesktopOpen::Opened);
            m_poll.setInterval(kReapPollMs);
        });
        m_started.start(kStartedAfterMs);
    }

private:
    void Poll()
    {
        int status = 0;
        if (!ProcessEnded(m_pid, status))
            return;
        m_poll.stop();
        m_started.stop();
        Report(Verdict(status));
        deleteLater();
    }

    void Report(DesktopOpen verdict)
    {
        if (!m_done)
            return;
        auto done = std::move(m_done);
        m_done = nullptr;
        if (m_context)
            done(verdict);
    }

    const int m_pid;
    QPointer<QObject> m_context;
    std::function<void(DesktopOpen)> m_done;
    QTimer m_poll;
    QTimer m_started;
};

int StartOpener(const QString& program, const QUrl& url)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return -1;
    const int pid = SpawnProcess(program.toStdString(), {url.toString(QUrl::FullyEncoded).toStdString()}, null, null, null);
    close(null);
    return pid;
}

void ReportLater(QObject* context, std::function<void(DesktopOpen)> done, DesktopOpen verdict)
{
    QTimer::singleShot(0, context, [done = std::move(done), verdict] { done(verdict); });
}

} // namespace

void OpenWithDesktop(const QUrl& url, QObject* context, std::function<void(DesktopOpen)> done)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        const bool started = QDesktopServices::openUrl(url);
        ReportLater(context, std::move(done), started ? DesktopOpen::Opened : DesktopOpen::NoApplication);
        return;
    }
    const int pid = StartOpener(opener, url);
    if (pid < 0) {
        ReportLater(context, std::move(done), DesktopOpen::NoApplication);
        return;
    }
    new OpenerWatch(pid, context, std::move(done));
}
