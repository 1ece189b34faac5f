#pragma once
#include "batch/batch_view.h"
#include "batch/conv_prog.h"
#include "batch/task_feed.h"
#include "platform/message.h"

#include <cstdint>
#include <memory>
#include <vector>

// Several files converted at once. Each lane is a batch controller of its own (run
// state, rings, stage threads) that takes its next task from the one feed, so the stages
// of one file never wait for another file. The lanes' messages reach the window thread
// through one target, each tagged with its lane. A failure stops the batch as it does
// with one lane: no lane starts another file, and the files in progress are finished.
class ParallelBatch {
public:
    // Lanes beyond the number of tasks would have nothing to do and are not made.
    ParallelBatch(std::vector<CConversionTask> tasks, size_t lanes, std::shared_ptr<BatchView> view,
                  std::shared_ptr<MessageTarget> target);

    size_t Lanes() const { return m_lanes.size(); }

    void Start();

    // Window thread: a message that reached the target the batch was made with.
    void HandleMessage(Message& msg);

    // Window thread: the batch's overall figures, the sums of all lanes.
    void ShowFigures();

    // Window thread: stops every lane and closes the view. The threads of all lanes
    // together get boundMs to end; those that overstay are abandoned.
    static constexpr uint32_t kCancelWaitMs = 1000;
    void Cancel(uint32_t boundMs = kCancelWaitMs);

    // True once the worker of every lane has ended.
    bool LanesEnded() const;

    // Window thread, once the lanes ended or were stopped and every message was handled:
    // the lines the lanes still hold, then the total time or what a failure left
    // unconverted.
    void Conclude();

    // True once Conclude found every task converted.
    bool Finished() const { return m_finished; }
    // True when every thread of every lane has ended.
    bool ThreadsEnded() const;

private:
    void ConcludeFinished();
    uint32_t StartTick() const;
    // The sound encoded so far by all lanes.
    float AudioSeconds() const;

    std::shared_ptr<BatchView> m_view;
    std::shared_ptr<TaskFeed> m_feed;
    std::vector<std::shared_ptr<CConvProg>> m_lanes;
    std::vector<std::shared_ptr<BatchView>> m_laneViews;
    uint64_t m_totalSamples = 0;
    bool m_cancelled = false;
    bool m_finished = false;
};
