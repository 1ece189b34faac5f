#pragma once
#include "engine/conversion_task.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The tasks of a batch, handed out one at a time to the workers that convert them: one
// worker in the progress window, several when the command line converts files at once.
// Each task is handed out once; once the feed is closed (a failure or a cancel stopped
// the batch) no further task is.
class TaskFeed {
public:
    explicit TaskFeed(std::vector<CConversionTask> tasks);

    size_t Size() const { return m_tasks.size(); }
    const CConversionTask& Task(size_t index) const { return m_tasks[index]; }

    // The next task's index; false once every task was handed out or the feed is closed.
    bool Next(size_t& index);
    void Close();
    bool Closed() const { return m_closed.load(std::memory_order_acquire); }

    // How many tasks were handed out.
    size_t HandedOut() const;

    // Where a task stands: not ended yet (or never handed out), or how it ended.
    enum class State : uint8_t { Open, Converted, Failed };
    // A task that ended with its MP3 complete, or without it.
    void MarkConverted(size_t index);
    void MarkFailed(size_t index);
    State StateOf(size_t index) const;
    // In order, the tasks not marked converted.
    std::vector<size_t> Unconverted() const;

private:
    const std::vector<CConversionTask> m_tasks;
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_closed{false};
    std::unique_ptr<std::atomic<State>[]> m_states;
};
