#pragma once
#include "batch/batch_view.h"
#include "batch/conv_prog.h"
#include "batch/file_outcome.h"
#include "batch/task_feed.h"
#include "platform/message.h"

#include <cstdint>
#include <memory>
#include <vector>

// Several files converted at once. Each lane is a batch controller of its own (run
// state, rings, stage threads) that takes its next task from the one feed, so the stages
// of one file never wait for another file. The lanes' messages reach the window thread
// through one target, each tagged with its lane. A failure stops the batch as it does
// with one lane (no lane starts another file, and the files in progress are finished),
// unless the batch is to go on after a failure. The lanes share one clock, which stands
// still while they are paused.
class ParallelBatch {
public:
    // Lanes beyond the number of tasks would have nothing to do and are not made.
    ParallelBatch(std::vector<CConversionTask> tasks, size_t lanes, std::shared_ptr<BatchView> view,
                  std::shared_ptr<MessageTarget> target);

    size_t Lanes() const { return m_lanes.size(); }
    CConvProg& Lane(size_t lane) const { return *m_lanes[lane]; }

    // Before Start: a failed file does not stop the batch, which goes on with the next.
    void GoOnAfterFailure(bool goOn);
    // Before Start: a file of the batch that got no task, reported with its reason as the
    // batch ends.
    void AddSkipped(FileOutcome outcome);

    void Start();

    // Window thread: a message that reached the target the batch was made with.
    void HandleMessage(Message& msg);

    // Window thread: with several lanes, the batch's overall figures (the sums of all
    // lanes) and each lane's file. One lane shows its own figures.
    void ShowFigures();

    // Window thread, the pause button: pauses or resumes every lane; false (nothing
    // done) once the batch is over.
    bool TogglePause();

    // Window thread, the cancel button or closing the window: asks; Yes stops every lane
    // and the caller waits with StopThreadsStep, then ends the dialog. No leaves the
    // batch paused or running as it was.
    CConvProg::CancelAnswer AskCancel();
    // The bounded waits of every lane without blocking; true once all are over.
    bool StopThreadsStep();

    // Window thread: stops every lane and closes the view. The threads of all lanes
    // together get boundMs to end; those that overstay are abandoned.
    static constexpr uint32_t kCancelWaitMs = 1000;
    void Cancel(uint32_t boundMs = kCancelWaitMs);

    // True once the worker of every lane has ended.
    bool LanesEnded() const;

    // Window thread, once the lanes ended or were stopped and every message was handled:
    // the lines the lanes still hold, then the total time, each file that failed or was
    // skipped, and the end of the batch on the view. After a cancel, only each file's
    // outcome: those never started are skipped as cancelled.
    void Conclude();

    // Started, not concluded and not cancelled.
    bool Running() const { return m_started && !m_concluded && !m_cancelled; }
    bool Concluded() const { return m_concluded; }
    // True once Conclude found every task converted.
    bool Finished() const { return m_finished; }
    // True once Conclude found the batch stopped by a failure.
    bool Stopped() const { return m_stopped; }
    // True when every thread of every lane has ended.
    bool ThreadsEnded() const;

private:
    void ConcludeFinished();
    // The files that got no task, with their reasons, to the view and the outcomes.
    void ReportSkipped();
    void SetPaused(bool paused);
    // Yes to the cancel question: no lane starts another file, each stops its own.
    void AbortLanes();
    uint32_t StartTick() const;
    // The sound encoded so far by all lanes.
    float AudioSeconds() const;

    std::shared_ptr<BatchView> m_view;
    std::shared_ptr<TaskFeed> m_feed;
    std::shared_ptr<ActiveClock> m_clock = std::make_shared<ActiveClock>();
    std::shared_ptr<BatchOutcomes> m_outcomes = std::make_shared<BatchOutcomes>();
    std::vector<FileOutcome> m_skipped;
    std::vector<std::shared_ptr<CConvProg>> m_lanes;
    std::vector<std::shared_ptr<BatchView>> m_laneViews;
    uint64_t m_totalSamples = 0;
    bool m_started = false;
    bool m_paused = false;
    bool m_cancelled = false;
    bool m_concluded = false;
    bool m_finished = false;
    bool m_stopped = false;
};
