/*
 * Derives active time from the system tick count and one atomic word, which PauseAt and ResumeAt
 * switch between two meanings.
 */
#include "batch/active_clock.h"

#include "platform/ticks.h"

uint32_t ActiveClock::Now() const
{
    return NowAt(GetTickCount());
}

void ActiveClock::Pause()
{
    PauseAt(GetTickCount());
}

void ActiveClock::Resume()
{
    ResumeAt(GetTickCount());
}

uint32_t ActiveClock::NowAt(uint32_t tick) const
{
    const uint64_t state = m_state.load(std::memory_order_acquire);
    const auto low = static_cast<uint32_t>(state);
    return (state & kPausedBit) ? low : tick - low;
}

// Paused at tick 1000 from state 0, the clock holds 1000; resumed at 1500 it stores 500, so tick
// 1700 reads 1200. A second pause changes nothing.
void ActiveClock::PauseAt(uint32_t tick)
{
    const uint64_t state = m_state.load(std::memory_order_acquire);
    if (!(state & kPausedBit))
        m_state.store(kPausedBit | (tick - static_cast<uint32_t>(state)), std::memory_order_release);
}

void ActiveClock::ResumeAt(uint32_t tick)
{
    const uint64_t state = m_state.load(std::memory_order_acquire);
    if (state & kPausedBit)
        m_state.store(static_cast<uint32_t>(tick - static_cast<uint32_t>(state)), std::memory_order_release);
}

float ActiveClock::SecondsSince(uint32_t start) const
{
    // The unsigned difference stays right when the count wraps between the two readings.
    return static_cast<float>(static_cast<uint32_t>(Now() - start) / 1000.0);
}
