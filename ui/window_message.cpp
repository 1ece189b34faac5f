#include "ui/window_message.h"

#include "platform/ticks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

enum SendState : int { Pending, Handled, Dropped };

// A sent message on its way to the receiver's thread. It travels inside a queued call, so
// Qt drops it with the receiver's other posted events when the receiver goes away; the
// state then reads Dropped and the waiting sender reports failure, not success. The state
// is shared so that a sender that gave up is never touched.
class PendingSend {
public:
    PendingSend(Message msg, std::shared_ptr<std::atomic<int>> state)
        : m_msg(std::move(msg)), m_state(std::move(state))
    {
    }
    ~PendingSend()
    {
        int pending = Pending;
        m_state->compare_exchange_strong(pending, Dropped, std::memory_order_acq_rel);
    }
    PendingSend(const PendingSend&) = delete;
    PendingSend& operator=(const PendingSend&) = delete;

    void Deliver(QObject* receiver)
    {
        WindowMessageEvent event(std::move(m_msg));
        QCoreApplication::sendEvent(receiver, &event);
        m_state->store(Handled, std::memory_order_release);
    }

private:
    Message m_msg;
    std::shared_ptr<std::atomic<int>> m_state;
};

bool OnReceiverThread(QObject* receiver)
{
    return receiver->thread() == QThread::currentThread();
}

bool WaitFor(const std::atomic<int>& state, const std::atomic<bool>* keepWaiting)
{
    for (;;) {
        int now = state.load(std::memory_order_acquire);
        if (now != Pending)
            return now == Handled;
        if (keepWaiting && !keepWaiting->load(std::memory_order_acquire))
            return false;
        Sleep(1);
    }
}

bool Deliver(QObject* receiver, Message msg, const std::atomic<bool>* keepWaiting)
{
    if (!receiver)
        return false;
    if (OnReceiverThread(receiver)) {
        WindowMessageEvent event(std::move(msg));
        QCoreApplication::sendEvent(receiver, &event);
        return true;
    }
    auto state = std::make_shared<std::atomic<int>>(Pending);
    auto pending = std::make_shared<PendingSend>(std::move(msg), state);
    QMetaObject::invokeMethod(
        receiver, [receiver, pending] { pending->Deliver(receiver); }, Qt::QueuedConnection);
    pending.reset();
    return WaitFor(*state, keepWaiting);
}

} // namespace

QEvent::Type WindowMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject* receiver, Message msg)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new WindowMessageEvent(std::move(msg)));
}

bool SendWindowMessage(QObject* receiver, Message msg, const std::atomic<bool>& keepWaiting)
{
    return Deliver(receiver, std::move(msg), &keepWaiting);
}

bool SendWindowMessage(QObject* receiver, Message msg)
{
    return Deliver(receiver, std::move(msg), nullptr);
}

bool RunOnObjectThread(QObject* receiver, const std::function<void()>& call)
{
    // Without a receiver there is no thread to run on, and running a widget call on a
    // worker instead would be a data race.
    if (!receiver)
        return false;
    if (OnReceiverThread(receiver)) {
        call();
        return true;
    }
    // Written on the receiver's thread before the blocking call returns, which orders it.
    bool ran = false;
    QMetaObject::invokeMethod(
        receiver, [&] {
            call();
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    return ran;
}

bool MessageMap::Dispatch(QEvent* event)
{
    if (event->type() != WindowMessageEvent::EventType())
        return false;
    Message& msg = static_cast<WindowMessageEvent*>(event)->message();
    auto it = m_handlers.find(msg.id);
    if (it != m_handlers.end())
        it->second(msg);
    return true;
}

bool QtMessageTarget::Post(Message msg)
{
    if (!m_receiver)
        return false;
    PostWindowMessage(m_receiver, std::move(msg));
    return true;
}

bool QtMessageTarget::Send(Message msg, const std::atomic<bool>& keepWaiting)
{
    return SendWindowMessage(m_receiver, std::move(msg), keepWaiting);
}
