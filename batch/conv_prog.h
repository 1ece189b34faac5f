#pragma once
#include "batch/active_clock.h"
#include "batch/batch_rings.h"
#include "batch/batch_view.h"
#include "batch/task_feed.h"
#include "engine/conversion_task.h"
#include "engine/run_state.h"
#include "platform/message.h"
#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Posted by the batch worker when a task failed and stopped the batch (after the log
// lines that say so); the window offers the folder and "Finish" as after a finished batch.
constexpr uint32_t WM_CONV_STOPPED = 1130;
// Posted by the batch worker after the log lines of each task, with the task's index and
// how it ended (an EndedTask); the window thread adds the verdict of a task that did not
// convert, so a task's end and its verdict are shown together or not at all.
constexpr uint32_t WM_CONV_TASK_ENDED = 1131;
// Posted by the batch worker as each task's stages are about to start: the file's figures
// start again from nothing, so a file that fails before its first progress report is not
// shown with the figures of the file before it.
constexpr uint32_t WM_CONV_FILE_STARTED = 1133;

// The batch controller: the non-visual half of the progress window. It runs the tasks
// one after another on a worker thread, prepares each destination, frames each task in
// the log, turns the stages' messages into the figures the view shows, and implements
// pause, resume and cancel. Always owned by a shared_ptr (an abandoned thread keeps it).
class CConvProg : public RunState, public std::enable_shared_from_this<CConvProg> {
public:
    CConvProg(std::shared_ptr<BatchView> view, std::shared_ptr<MessageTarget> target);

    std::vector<CConversionTask> m_tasks;
    // Where the worker takes its tasks from. Set before StartBatch when several workers
    // share the tasks; StartBatch makes one of m_tasks otherwise.
    std::shared_ptr<TaskFeed> m_feed;
    // False for a worker that shares its feed: whoever runs the workers reports the end
    // of the batch (the total time, the stop, WM_CONV_DONE).
    bool m_reportsBatchEnd = true;
    // A failed task does not stop the worker, which goes on with the next. Set before
    // StartBatch.
    bool m_goOnAfterFailure = false;
    // Stands still while the batch is paused: the elapsed times and speeds count active
    // time only. Workers that share a feed share it too. Set before StartBatch.
    std::shared_ptr<ActiveClock> m_clock = std::make_shared<ActiveClock>();
    // What became of each file, kept on the window thread; shared like the clock.
    std::shared_ptr<BatchOutcomes> m_outcomes = std::make_shared<BatchOutcomes>();
    // The index of the task in progress.
    std::atomic<int32_t> m_current{0};
    ThreadHandle m_batchThread;
    std::atomic<uint32_t> m_fileStartTick{0};
    std::atomic<uint32_t> m_batchStartTick{0};

    // How long a stage thread may take to end: after the source stage has ended (paused
    // time not counted), and on cancel. Set before StartBatch.
    uint32_t m_stageWaitMs = 10000;
    uint32_t m_cancelWaitMs = 1000;

    // Window thread, as the window initialises: counters, the first progress message,
    // m_running, then the worker.
    void StartBatch();

    void RunBatch();
    static unsigned BatchThreadProc(const std::shared_ptr<CConvProg>& prog);

    // Bounded waits for the stage threads and the worker; overdue ones are abandoned.
    void StopThreads();
    // The same waits, all ending boundMs after startTick: for several batches stopped
    // together, whose threads end side by side.
    void StopThreadsBy(uint32_t startTick, uint32_t boundMs);
    // The same waits without blocking, for a window that keeps painting meanwhile: each
    // call looks at the thread waited for now and moves on once it ended or its bound
    // passed. True once every wait is over.
    bool StopThreadsStep();

    // Window thread: hands WM_CONV_PROGRESS, WM_CONV_LOG and WM_CONV_DONE to their handlers.
    void HandleMessage(Message& msg);
    void OnProgress(float filePercent, float overallPercent);
    void OnLogMessage(const std::string& text, int level);
    void OnBatchDone();
    void OnBatchStopped();
    void OnFileStarted();

    // The pause button while the batch runs; false (nothing done) once it has stopped.
    bool TogglePause();
    // Pauses or resumes the encoder and the clock; window thread.
    void SetPaused(bool paused);
    // The file's and the batch's figures as they stand at the end: the file complete.
    void ShowFinalFigures();
    // Window thread: the figures of the file in progress, for a row of its own.
    LaneFigures CurrentFigures() const;
    // The cancel button, or closing the window: asks, and on Yes stops the threads with
    // bounded waits and ends the dialog.
    void OnCancel();

    // The cancel button's question without the waits. Aborting means the user answered
    // Yes: the batch no longer runs and the caller waits (StopThreadsStep), then ends the
    // dialog; Closed means the batch had stopped and the dialog was ended.
    enum class CancelAnswer { Closed, Resumed, Aborting };
    CancelAnswer AskCancel();
    // Yes to the cancel question without asking: the batch no longer runs, and the
    // waits of StopThreadsStep begin.
    void Abort();

    // True once WM_CONV_DONE was handled: every task ended (each converted, unless the
    // worker went on after a failure).
    bool Finished() const { return m_finished; }
    // True once WM_CONV_STOPPED was handled: a failed task stopped the batch.
    bool Stopped() const { return m_stopped; }
    // True when the worker and the stage threads it started have all ended.
    bool ThreadsEnded() const;

    // How a task ended, as WM_CONV_TASK_ENDED carries it. ranStages is false for a task
    // that stopped before its stages started: no verdict line follows it.
    enum class TaskEnd : int { Converted, Failed, Cancelled };
    struct EndedTask {
        TaskEnd end = TaskEnd::Converted;
        bool ranStages = true;
    };

    // Window thread, after a cancel and after the last message handled: the end of the
    // worker's latest task when its message was not handled (the worker overstayed the
    // cancel's waits, or posted it too late). A task still in progress ends as cancelled
    // and its MP3 can no longer be kept, unless it is already being given its final name.
    void EndUnreportedTask();

private:
    bool Running() const { return m_running.load(std::memory_order_acquire); }
    EndedTask RunTask(size_t index);
    TaskEnd Unconverted() const;
    bool PrepareDestination(CConversionTask& task);
    void JoinStages(CConversionTask& task);
    bool ReportTask(CConversionTask& task, uint32_t taskStart);
    // The file's bar and figure reach 100 %: its estimate counts whole source frames,
    // a little more than the encoder is handed.
    void CompleteFileFigures(const CConversionTask& task);
    // Worker, after a failed task: true when it is to go on with the next, m_running set
    // again; false when the batch stops (or was cancelled meanwhile).
    bool GoOnAfterFailure();
    void ReportStop();
    void OnTaskEnded(size_t index, EndedTask ended);
    // The elapsed times, times left and speeds of each row that has run for more than
    // shortestElapsed seconds.
    void ShowBothTimes(float filePercent, float overallPercent, float shortestElapsed);

    std::shared_ptr<BatchView> m_view;
    BatchRings m_rings;
    // Set by the worker when it abandoned a stage thread: that thread may still use the
    // run state, so the worker takes no further task.
    bool m_stagesAbandoned = false;
    // The first error line of the task in progress: why it failed (window thread).
    std::string m_firstError;
    bool m_finished = false;
    bool m_stopped = false;
    // The worker's latest task: the task while it runs, how it ended once it did (stored
    // before the end is posted, the task let go: it holds this run state).
    struct LatestTask {
        size_t index = 0;
        std::shared_ptr<CConversionTask> task;
        std::optional<EndedTask> ended;
    };
    LockedSlot<LatestTask> m_latest;
    // The task whose end the window thread handled last; the feed hands each task out
    // once, so its index tells whether the latest task's end was handled.
    std::optional<size_t> m_lastEnded;
    // Set before m_running is cleared when the user cancels: a cancel is no failure.
    std::atomic<bool> m_cancelled{false};
    // Where StopThreadsStep is: the thread it waits for (0 effects, 1 encoder, 2 the
    // worker, 3 done) and when that wait began.
    int m_stopStep = 0;
    uint32_t m_stopStepStart = 0;
};
