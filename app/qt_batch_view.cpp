/*
 * Turns each view call into a closure holding its own copy of the arguments and hands it to
 * Deliver, which runs it at once on the application's thread and queues it from elsewhere.
 * Messages go through Post and are queued even on that thread. Enqueue and Drain share m_queue and
 * m_wakePosted under m_mutex.
 */
#include "app/qt_batch_view.h"

#include "app/desktop_notification.h"
#include "app/progress_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

namespace {

// False also when no application object exists; the call then goes to Enqueue, which drops it.
bool OnAppThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QtBatchView::QtBatchView(CConvProgWindow* window) : m_window(window) {}

void QtBatchView::SetControlText(int id, const std::string& text)
{
    Deliver([id, text = Text(text)](CConvProgWindow& w) { w.SetControlText(id, text); });
}

void QtBatchView::SetProgressBar(int id, int position)
{
    Deliver([id, position](CConvProgWindow& w) { w.SetProgressBar(id, position); });
}

void QtBatchView::AddLogLine(const std::string& text, int level)
{
    Deliver([text = Text(text), level](CConvProgWindow& w) { w.AddLogLine(text, level); });
}

void QtBatchView::AddLogLineAt(const std::string& text, int level, std::chrono::system_clock::time_point when)
{
    // The local time of day is fixed here from the caller's moment, so a line that waits in the
    // queue still shows when it happened.
    const QTime time = QDateTime::fromMSecsSinceEpoch(
                           std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count())
                           .time();
    Deliver([text = Text(text), level, time](CConvProgWindow& w) { w.AddLogLine(text, level, time); });
}

void QtBatchView::SetCaption(const std::string& text)
{
    Deliver([text = Text(text)](CConvProgWindow& w) { w.SetCaption(text); });
}

void QtBatchView::SetButtonText(int id, const std::string& text)
{
    Deliver([id, text = Text(text)](CConvProgWindow& w) { w.SetButtonText(id, text); });
}

void QtBatchView::EnableButton(int id, bool enabled)
{
    Deliver([id, enabled](CConvProgWindow& w) { w.EnableButton(id, enabled); });
}

void QtBatchView::StartTimer(int id, uint32_t periodMs)
{
    Deliver([id, periodMs](CConvProgWindow& w) { w.StartTimer(id, periodMs); });
}

void QtBatchView::EndDialog(int result)
{
    Deliver([result](CConvProgWindow& w) { w.EndDialog(result); });
}

void QtBatchView::BatchEnded(const std::string& title, const std::string& text)
{
    // The window goes unused, but Deliver still brings the notification to the application's
    // thread and drops it once the window is gone.
    Deliver([title = QString::fromStdString(title), text = QString::fromStdString(text)](CConvProgWindow&) {
        NotifyBatchEnd(title, text);
    });
}

void QtBatchView::FileEnded(const FileOutcome& outcome)
{
    Deliver([outcome](CConvProgWindow& w) { w.FileEnded(outcome); });
}

void QtBatchView::ShowLane(size_t lane, const LaneFigures& figures)
{
    Deliver([lane, figures](CConvProgWindow& w) { w.ShowLane(lane, figures); });
}

bool QtBatchView::Post(Message msg)
{
    // std::function needs a copyable callable, so the message is held by a shared pointer and
    // never has to be copied itself.
    auto shared = std::make_shared<Message>(std::move(msg));
    // True means queued, not handled: the window may be gone by the time Drain runs.
    return Enqueue([shared](CConvProgWindow& w) { w.HandleMessage(*shared); });
}

bool QtBatchView::Send(Message msg, const std::atomic<bool>&)
{
    return Post(std::move(msg));
}

void QtBatchView::Deliver(Call call)
{
    if (!OnAppThread()) {
        Enqueue(std::move(call));
        return;
    }
    if (m_window)
        call(*m_window);
}

bool QtBatchView::Enqueue(Call call)
{
    std::lock_guard lock(m_mutex);
    QCoreApplication* app = QCoreApplication::instance();
    // The window itself is never touched off its thread; the application object
    // carries the wake-up to the window thread.
    if (!app)
        return false;
    m_queue.push_back(std::move(call));
    if (!m_wakePosted) {
        m_wakePosted = true;
        // Queued even on the application's thread: a direct Drain would lock m_mutex again while
        // it is held here. The captured shared pointer keeps this object alive until Drain has
        // run, so the object must be owned by a shared_ptr.
        QMetaObject::invokeMethod(app, [self = shared_from_this()] { self->Drain(); }, Qt::QueuedConnection);
    }
    return true;
}

void QtBatchView::Drain()
{
    std::deque<Call> calls;
    {
        // Taking the calls and clearing the flag under one lock means a call queued later posts
        // its own wake-up. The calls run after the lock is released, so they may post again.
        std::lock_guard lock(m_mutex);
        calls.swap(m_queue);
        m_wakePosted = false;
    }
    for (Call& call : calls) {
        // A call may close the window, and the window may be deleted between calls.
        if (m_window)
            call(*m_window);
    }
}
