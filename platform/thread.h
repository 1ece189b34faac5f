#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// A worker thread that exists (and can be stored) before its body runs. POSIX cannot
// terminate a thread safely, so a thread that overstays a bounded wait is abandoned:
// it keeps running detached, and its body must own (shared_ptr) everything it touches.
class Thread : public std::enable_shared_from_this<Thread> {
public:
    using Body = std::function<void()>;

    // Created suspended: the body starts only on Resume.
    static std::shared_ptr<Thread> Create(Body body);

    void Resume();
    bool Wait(uint32_t ms);
    bool Ended() const { return m_ended.load(std::memory_order_acquire); }

private:
    explicit Thread(Body body) : m_body(std::move(body)) {}
    void Run();

    Body m_body;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_ended{false};
    std::mutex m_mutex;
    std::condition_variable m_endedCv;
};

using ThreadHandle = std::shared_ptr<Thread>;

// A shared handle stored by one thread while others read it, as the stage threads'
// handles in the run state are. A small lock guards the copy: this standard library's
// atomic shared_ptr is lock-based in a way ThreadSanitizer does not understand.
template <class T>
class LockedSlot {
public:
    void store(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    T load() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
};

using ThreadSlot = LockedSlot<ThreadHandle>;

// True when the thread has ended within ms (an empty handle counts as ended).
bool WaitForThread(const ThreadHandle& thread, uint32_t ms);
