#include "ui/window_message.h"

#include "platform/ticks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

// Marks itself handled when the event is destroyed after delivery, so a sender that
// waits knows when to stop; the flag is shared so a sender that gave up is not touched.
class SentMessageEvent final : public WindowMessageEvent {
public:
    SentMessageEvent(Message msg, std::shared_ptr<std::atomic<bool>> done)
        : WindowMessageEvent(std::move(msg)), m_done(std::move(done))
    {
    }
    ~SentMessageEvent() override { m_done->store(true, std::memory_order_release); }

private:
    std::shared_ptr<std::atomic<bool>> m_done;
};

bool OnReceiverThread(QObject* receiver)
{
    return receiver->thread() == QThread::currentThread();
}

bool WaitFor(const std::atomic<bool>& done, const std::atomic<bool>* keepWaiting)
{
    while (!done.load(std::memory_order_acquire)) {
        if (keepWaiting && !keepWaiting->load(std::memory_order_acquire))
            return false;
        Sleep(1);
    }
    return true;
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
    auto done = std::make_shared<std::atomic<bool>>(false);
    QCoreApplication::postEvent(receiver, new SentMessageEvent(std::move(msg), done));
    return WaitFor(*done, keepWaiting);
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

void RunOnObjectThread(QObject* receiver, const std::function<void()>& call)
{
    if (!receiver || OnReceiverThread(receiver)) {
        call();
        return;
    }
    QMetaObject::invokeMethod(receiver, call, Qt::BlockingQueuedConnection);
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
