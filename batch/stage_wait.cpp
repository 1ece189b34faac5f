/*
 * Two bounded waits for ending a task: one polls the stage thread in slices, the other polls the
 * task until its output settles.
 */
#include "batch/stage_wait.h"

#include "platform/ticks.h"

namespace {
constexpr uint32_t kSliceMs = 100;
}

bool WaitForStage(const ThreadHandle& thread, const RunState& run, uint32_t boundMs)
{
    uint32_t counted = 0;
    uint32_t last = GetTickCount();
    while (!WaitForThread(thread, kSliceMs)) {
        const uint32_t now = GetTickCount();
        const bool paused = run.m_paused.load(std::memory_order_acquire) && run.m_running.load(std::memory_order_acquire);
        if (!paused)
            counted += now - last;
        // Moves on during a pause too, so the paused slices are dropped instead of being counted
        // after the resume.
        last = now;
        if (counted >= boundMs)
            return false;
    }
    return true;
}

bool WaitForOutput(CConversionTask& task, uint32_t boundMs)
{
    if (task.AbandonOutput())
        return false;
    // Only the rename is left to do.
    const uint32_t start = GetTickCount();
    while (!task.OutputSettled() && GetTickCount() - start < boundMs)
        Sleep(1);
    return task.OutputKept();
}
