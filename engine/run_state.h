#pragma once
#include "platform/message.h"
#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// What the stages share with the batch controller. The batch controller derives from it;
// it is always owned by a shared_ptr, because an abandoned stage thread may still use it.
class RunState {
public:
    virtual ~RunState() = default;

    // Where WM_CONV_LOG and WM_CONV_PROGRESS go; set before the batch starts.
    std::shared_ptr<MessageTarget> m_target;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};

    std::atomic<uint64_t> m_fileDone{0};
    std::atomic<uint64_t> m_overallDone{0};
    std::atomic<uint64_t> m_overallTotal{0};
    std::atomic<float> m_fileSeconds{0.0f};
    std::atomic<float> m_overallSeconds{0.0f};

    ThreadSlot m_effectsThread;
    ThreadSlot m_encoderThread;

    // Posts one log line; dropped when there is no target.
    void PostLog(const std::string& text, int level);

    // Posted, or sent (waiting for the window) when final is set.
    void ReportProgress(float filePercent, float overallPercent, bool final);
};

// Single writer at a time: a plain load-add-store is enough and keeps the add lock-free.
inline void AddSeconds(std::atomic<float>& counter, float secs)
{
    counter.store(counter.load(std::memory_order_relaxed) + secs, std::memory_order_relaxed);
}
