#pragma once
#include <atomic>
#include <cstdint>

// A millisecond tick count that stands still while the batch is paused, so that elapsed
// times, times left and speeds leave the paused time out. It wraps like GetTickCount.
// Paused and resumed on the window thread; read on any thread.
class ActiveClock {
public:
    uint32_t Now() const;
    void Pause();
    void Resume();

    // The same at a given tick of GetTickCount.
    uint32_t NowAt(uint32_t tick) const;
    void PauseAt(uint32_t tick);
    void ResumeAt(uint32_t tick);

    // Seconds of active time since an earlier Now().
    float SecondsSince(uint32_t start) const;

private:
    // One word, so a reader never sees half a change: with kPausedBit set, the low half
    // is the active time the clock stopped at; without it, the paused time so far, which
    // the tick count is ahead of the active time.
    static constexpr uint64_t kPausedBit = uint64_t{1} << 32;
    std::atomic<uint64_t> m_state{0};
};
