#pragma once
#include "engine/conversion_task.h"

#include <atomic>

// The rings a batch lends its tasks, one task at a time. A stage thread that overstays
// its bound is abandoned with the rings it holds, so the next task must not reset and
// reuse them.
class BatchRings {
public:
    // Marks the current rings as abandoned; any thread.
    void Abandon();

    // Before each task, on the batch worker: the current rings emptied, or fresh ones
    // when there are none yet or they were abandoned.
    StageRings Prepare();

private:
    std::atomic<bool> m_abandoned{false};
    StageRings m_rings;
};
