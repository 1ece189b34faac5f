/*
 * Hands out task indices through one atomic counter and keeps an atomic state per task, so workers
 * share the feed without a lock.
 */
#include "batch/task_feed.h"

#include <algorithm>

// The array is sized from m_tasks, which is declared first and so already filled; its states start
// zeroed, which is Open.
TaskFeed::TaskFeed(std::vector<CConversionTask> tasks)
    : m_tasks(std::move(tasks)), m_states(std::make_unique<std::atomic<State>[]>(m_tasks.size()))
{
}

bool TaskFeed::Next(size_t& index)
{
    if (m_closed.load(std::memory_order_acquire))
        return false;
    index = m_next.fetch_add(1, std::memory_order_relaxed);
    return index < m_tasks.size();
}

void TaskFeed::Close()
{
    m_closed.store(true, std::memory_order_release);
}

size_t TaskFeed::HandedOut() const
{
    // Calls past the end still raise the counter: 3 tasks and 5 calls leave it at 5, reported as
    // 3.
    return std::min(m_next.load(std::memory_order_relaxed), m_tasks.size());
}

void TaskFeed::MarkConverted(size_t index)
{
    m_states[index].store(State::Converted, std::memory_order_release);
}

void TaskFeed::MarkFailed(size_t index)
{
    m_states[index].store(State::Failed, std::memory_order_release);
}

TaskFeed::State TaskFeed::StateOf(size_t index) const
{
    return m_states[index].load(std::memory_order_acquire);
}

std::vector<size_t> TaskFeed::Unconverted() const
{
    std::vector<size_t> left;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (StateOf(i) != State::Converted)
            left.push_back(i);
    }
    return left;
}
