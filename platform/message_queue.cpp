/*
 * Carries messages from any thread to the owner through a mutex-guarded queue. Post returns at
 * once, while Send polls the entry's handled flag, which Pump sets after the handler returns.
 * Entries are shared, so one outlives a sender that gave up.
 */
#include "platform/message_queue.h"

#include "platform/ticks.h"

#include <chrono>

MessageQueue::MessageQueue(Handler handler)
    : m_handler(std::move(handler)), m_owner(std::this_thread::get_id())
{
}

bool MessageQueue::Post(Message msg)
{
    auto entry = std::make_shared<Entry>();
    entry->msg = std::move(msg);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(entry));
    }
    m_arrived.notify_one();
    return true;
}

bool MessageQueue::Send(Message msg, const std::atomic<bool>& keepWaiting)
{
    // Waiting here would never end, since the owner is the thread that pumps.
    if (std::this_thread::get_id() == m_owner) {
        m_handler(msg);
        return true;
    }
    auto entry = std::make_shared<Entry>();
    entry->msg = std::move(msg);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(entry);
    }
    m_arrived.notify_one();
    // The entry stays queued when we give up; the owner frees it when it gets there.
    while (!entry->handled.load(std::memory_order_acquire)) {
        // False does not withdraw the message: the handler may still run later.
        if (!keepWaiting.load(std::memory_order_acquire))
            return false;
        Sleep(1);
    }
    return true;
}

size_t MessageQueue::Pump(uint32_t waitMs)
{
    std::deque<std::shared_ptr<Entry>> batch;
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !m_queue.empty(); });
        // Taking the whole batch lets handlers run unlocked, so they can post; such messages wait
        // for the next Pump.
        batch.swap(m_queue);
    }
    for (auto& entry : batch) {
        m_handler(entry->msg);
        entry->handled.store(true, std::memory_order_release);
    }
    return batch.size();
}
