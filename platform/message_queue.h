#pragma once
#include "platform/message.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A message target without a window system: the owning thread pumps the queue and hands
// each message to the handler. The command-line view and the tests use it.
class MessageQueue final : public MessageTarget {
public:
    using Handler = std::function<void(Message&)>;

    // The constructing thread is the owner: its own Send calls run the handler at once.
    explicit MessageQueue(Handler handler);

    bool Post(Message msg) override;
    bool Send(Message msg, const std::atomic<bool>& keepWaiting) override;

    // Handles every queued message on the owning thread; waits up to waitMs for the
    // first one. Returns the number handled.
    size_t Pump(uint32_t waitMs);

private:
    struct Entry {
        Message msg;
        std::atomic<bool> handled{false};
    };

    Handler m_handler;
    std::thread::id m_owner;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::shared_ptr<Entry>> m_queue;
};
