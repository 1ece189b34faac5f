#include "platform/thread.h"

#include "platform/vector_state.h"

#include <chrono>
#include <thread>

std::shared_ptr<Thread> Thread::Create(Body body)
{
    return std::shared_ptr<Thread>(new Thread(std::move(body)));
}

void Thread::Resume()
{
    if (m_started.exchange(true))
        return;
    // The running thread holds the object, so a caller may drop its handle at any time.
    std::thread([self = shared_from_this()] { self->Run(); }).detach();
}

void Thread::Run()
{
    ClearVectorUpperState();
    try {
        m_body();
    } catch (...) {
        // Bodies report their own failures; nothing may escape a thread.
    }
    m_body = nullptr;
    std::lock_guard lock(m_mutex);
    m_ended.store(true, std::memory_order_release);
    m_endedCv.notify_all();
}

bool Thread::Wait(uint32_t ms)
{
    std::unique_lock lock(m_mutex);
    return m_endedCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Ended(); });
}

bool WaitForThread(const ThreadHandle& thread, uint32_t ms)
{
    return !thread || thread->Wait(ms);
}
