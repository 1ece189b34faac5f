#pragma once
#include "platform/message.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

// A window message as a Qt event. The event owns the message, so its payloads are freed
// with it even when nobody handles it.
class WindowMessageEvent : public QEvent {
public:
    explicit WindowMessageEvent(Message msg) : QEvent(EventType()), m_msg(std::move(msg)) {}
    static QEvent::Type EventType();
    Message& message() { return m_msg; }

private:
    Message m_msg;
};

// Queues the message for the receiver's thread (safe from any thread).
void PostWindowMessage(QObject* receiver, Message msg);

// Delivers the message and waits for its handler; on the receiver's own thread it is
// handled at once. From another thread it gives up (false) when keepWaiting is cleared;
// false too when the receiver is destroyed before the message reached it.
bool SendWindowMessage(QObject* receiver, Message msg, const std::atomic<bool>& keepWaiting);
bool SendWindowMessage(QObject* receiver, Message msg);

// Runs call on the receiver's thread and waits for it (at once when already there).
// False, without running it, when there is no receiver or it went away before its turn.
bool RunOnObjectThread(QObject* receiver, const std::function<void()>& call);

// A handler table from message number to handler, for a QObject's event().
class MessageMap {
public:
    using Handler = std::function<void(Message&)>;
    void On(uint32_t id, Handler handler) { m_handlers[id] = std::move(handler); }
    // True when the event was a window message (handled or not).
    bool Dispatch(QEvent* event);

private:
    std::map<uint32_t, Handler> m_handlers;
};

// A message target for the core (batch, stages) that delivers to a QObject.
class QtMessageTarget final : public MessageTarget {
public:
    explicit QtMessageTarget(QObject* receiver) : m_receiver(receiver) {}
    bool Post(Message msg) override;
    bool Send(Message msg, const std::atomic<bool>& keepWaiting) override;

private:
    QPointer<QObject> m_receiver;
};
