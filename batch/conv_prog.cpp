/*
 * Runs a batch of conversions on a worker thread and shows its course on the view. StartBatch
 * starts the worker, whose RunBatch takes tasks from the feed and passes each through RunTask:
 * destination, stage threads, join, verdict. The worker reports mostly by posting messages, which
 * HandleMessage turns into view updates and outcomes. Both sides share atomics: m_running keeps
 * the work going, m_cancelled tells a user's cancel from a failure, and the counters feed the
 * figures. After Abort, one of the StopThreads functions waits for the threads.
 */
#include "batch/conv_prog.h"

#include "batch/batch_report.h"
#include "batch/progress_controls.h"
#include "batch/source_caption.h"
#include "batch/stage_wait.h"
#include "batch/unique_name.h"
#include "engine/messages.h"
#include "platform/folders.h"
#include "platform/format_text.h"
#include "platform/message_box.h"
#include "platform/system_error.h"
#include "platform/ticks.h"

namespace {

// Counts the progress messages handled, over every batch of the run (window thread).
uint32_t g_progressMessages = 0;

float MessageFloat(const std::any& param)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so a payload
    // that is neither float nor double, an int for instance, reads as 0.
    if (auto v = std::any_cast<float>(&param))
        return *v;
    if (auto v = std::any_cast<double>(&param))
        return static_cast<float>(*v);
    return 0.0f;
}

std::string FolderOf(const std::string& path)
{
    // A bare "a.mp3" and a file in the root, "/a.mp3", both give an empty folder, for which
    // PrepareDestination creates nothing.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

CConvProg::CConvProg(std::shared_ptr<BatchView> view, std::shared_ptr<MessageTarget> target)
    : m_view(std::move(view))
{
    m_target = std::move(target);
}

void CConvProg::StartBatch()
{
    if (!m_feed)
        m_feed = std::make_shared<TaskFeed>(m_tasks);
    m_paused.store(false, std::memory_order_release);
    m_running.store(false, std::memory_order_release);
    m_fileSeconds.store(0.0f);
    m_overallSeconds.store(0.0f);
    m_fileDone.store(0);
    m_overallDone.store(0);
    m_current.store(0);
    m_target->Post(Message{WM_CONV_PROGRESS, 0.0f, 0.0f});
    m_running.store(true, std::memory_order_release);
    // The closure holds a shared_ptr to this object, which therefore outlives its other owners
    // while the worker runs. shared_from_this needs the object to be owned by a shared_ptr
    // already.
    m_batchThread = Thread::Create([self = shared_from_this()] { BatchThreadProc(self); });
    m_batchThread->Resume();
}

unsigned CConvProg::BatchThreadProc(const std::shared_ptr<CConvProg>& prog)
{
    try {
        prog->RunBatch();
    } catch (...) {
        prog->m_running.store(false, std::memory_order_release);
    }
    return 0;
}

void CConvProg::RunBatch()
{
    m_view->StartTimer(kLogTimer, 1000);
    m_batchStartTick.store(m_clock->Now());
    size_t index = 0;
    while (Running() && m_feed->Next(index)) {
        m_current.store(static_cast<int32_t>(index));
        const EndedTask ended = RunTask(index);
        if (ended.end == TaskEnd::Converted)
            m_feed->MarkConverted(index);
        else if (ended.end == TaskEnd::Failed)
            m_feed->MarkFailed(index);
        // Stored before the message is posted, so that EndUnreportedTask can learn this end even
        // when the message has not been handled. The null task lets go of the task record.
        m_latest.store({index, nullptr, ended});
        m_target->Post(Message{WM_CONV_TASK_ENDED, index, ended});
        // An unconverted task has left m_running false by the time GoOnAfterFailure declines, so
        // this break leads into the stop branch below, not to the batch's normal end.
        if (ended.end != TaskEnd::Converted && !GoOnAfterFailure())
            break;
    }
    if (!Running()) {
        // No other worker starts a task once this one failed or the user cancelled.
        m_feed->Close();
        // After a cancel no stop is reported, since OnBatchStopped would present the user's own
        // choice as a failure.
        if (m_reportsBatchEnd && !m_cancelled.load(std::memory_order_acquire))
            ReportStop();
        return;
    }
    if (!m_reportsBatchEnd)
        return;
    if (m_feed->Size() > 1) {
        PostLog(kLogRule, LogInfo);
        PostLog(TotalTimeText(m_clock->SecondsSince(m_batchStartTick.load()), m_overallSeconds.load()), LogInfo);
    }
    m_target->Post(Message{WM_CONV_DONE, 0, 0});
}

CConvProg::EndedTask CConvProg::RunTask(size_t index)
{
    const uint32_t taskStart = m_clock->Now();
    // A task record of its own: an abandoned stage thread keeps the one it ran on.
    auto task = std::make_shared<CConversionTask>(m_feed->Task(index));
    m_latest.store({index, task, std::nullopt});
    PostLog(kLogRule, LogInfo);
    const std::string caption = FormatText("Converting %d/%d", static_cast<int>(index) + 1, static_cast<int>(m_feed->Size()));
    m_view->SetCaption(task->m_part ? caption + ": " + SourceCaption(*task, true) : caption);
    // The false is ranStages: no stage ran, so OnTaskEnded adds no status line after the folder
    // error.
    if (!PrepareDestination(*task))
        return {Unconverted(), false};
    const std::string source = SourceCaption(*task);
    m_view->SetControlText(IDC_SOURCE, source);
    m_view->SetControlText(IDC_DESTINATION, task->m_destination);
    m_target->Post(Message{WM_CONV_FILE_STARTED, 0, 0});
    PostLog("Start a new converting task.", LogInfo);
    PostLog("Source:  " + source + ".", LogInfo);
    PostLog("Destination: " + task->m_destination + ".", LogInfo);
    m_fileDone.store(0);
    m_fileSeconds.store(0.0f);
    m_fileStartTick.store(m_clock->Now());
    if (!task->Convert(shared_from_this(), m_rings.Prepare()))
        m_running.store(false, std::memory_order_release);
    JoinStages(*task);
    return {ReportTask(*task, taskStart) ? TaskEnd::Converted : Unconverted()};
}

CConvProg::TaskEnd CConvProg::Unconverted() const
{
    // Failures and cancels both clear m_running, so only m_cancelled tells them apart.
    return m_cancelled.load(std::memory_order_acquire) ? TaskEnd::Cancelled : TaskEnd::Failed;
}

bool CConvProg::GoOnAfterFailure()
{
    // Raising m_running again would also reach an abandoned stage thread that still runs and is
    // meant to stop, so no further task follows one.
    if (!m_goOnAfterFailure || m_stagesAbandoned)
        return false;
    // A cancel sets m_cancelled before it clears m_running; looking at m_cancelled after
    // setting m_running, all in one total order, a cancel is never undone here.
    m_running.store(true, std::memory_order_seq_cst);
    // If the cancel comes after this load, its own clearing of m_running comes later still and
    // stands; if it came before, the flag is lowered again below.
    if (!m_cancelled.load(std::memory_order_seq_cst))
        return true;
    m_running.store(false, std::memory_order_seq_cst);
    return false;
}

bool CConvProg::PrepareDestination(CConversionTask& task)
{
    // Only a folder will do: a file of that name fails the task here, as the folder
    // failure it is, not later as "Error creating file".
    const std::string folder = FolderOf(task.m_destination);
    int error = 0;
    if (!folder.empty() && !IsFolder(folder) && !CreateFolderTree(folder, &error)) {
        PostLog("Fail to create folder " + folder + " !", LogError);
        PostLog(SystemErrorText(error), LogError);
        m_running.store(false, std::memory_order_release);
        return false;
    }
    // Checked just before the conversion, so a file made by an earlier task of this batch counts
    // too. A new name changes only this run's copy of the task, not the one in the feed.
    if (PathExists(task.m_destination))
        task.m_destination = MakeUniqueName(task.m_destination);
    return true;
}

void CConvProg::JoinStages(CConversionTask& task)
{
    // The encoder handle is read only after the effects thread, which stores it, is done.
    // A thread that overstays is abandoned, and so is its task's MP3 unless it is already
    // being renamed (ReportTask settles which). The MP3 is abandoned before the run flag
    // is cleared: an encoder that waits on the flag must not get to the rename first.
    for (ThreadSlot* slot : {&m_effectsThread, &m_encoderThread}) {
        if (!WaitForStage(slot->load(), *this, m_stageWaitMs)) {
            m_rings.Abandon();
            task.AbandonOutput();
            m_stagesAbandoned = true;
            m_running.store(false, std::memory_order_release);
        }
    }
}

bool CConvProg::ReportTask(CConversionTask& task, uint32_t taskStart)
{
    // The MP3 on the disk decides: a task whose MP3 got its final name is converted even
    // when a cancel came after that, and no other task ever is.
    if (!WaitForOutput(task, m_stageWaitMs)) {
        m_running.store(false, std::memory_order_release);
        return false;
    }
    CompleteFileFigures(task);
    const float elapsed = m_clock->SecondsSince(taskStart);
    PostLog(FormatText("Time elapsed %.2f secs, speed %.2fx.", elapsed, m_fileSeconds.load() / elapsed), LogInfo);
    PostLog("Converting status: OK.", LogInfo);
    m_view->FileConverted(task.m_destination);
    return true;
}

// Closes the gap between the samples counted and the task's total, which would otherwise leave the
// overall row short for the rest of the batch. With 1000 expected and 940 counted, 60 are added to
// both counters. A count above the total is not taken back; ClampPercent keeps the excess off the
// display.
void CConvProg::CompleteFileFigures(const CConversionTask& task)
{
    const uint64_t done = m_fileDone.load();
    if (task.m_totalSamples > done) {
        m_fileDone.fetch_add(task.m_totalSamples - done);
        m_overallDone.fetch_add(task.m_totalSamples - done);
    }
    const uint64_t total = m_overallTotal.load();
    const double overall = total == 0 ? 0.0 : 100.0 * static_cast<double>(m_overallDone.load()) / static_cast<double>(total);
    ReportProgress(100.0f, static_cast<float>(overall), false);
}

void CConvProg::ReportStop()
{
    m_target->Post(Message{WM_CONV_STOPPED, 0, 0});
}

// Each wait has its own m_cancelWaitMs, so the call can block for about three times that. The
// batch thread comes last, as it waits for the stages itself. A thread that overstays may still
// use the rings, so they are abandoned.
void CConvProg::StopThreads()
{
    for (const ThreadHandle& thread : {m_effectsThread.load(), m_encoderThread.load(), m_batchThread}) {
        if (!WaitForThread(thread, m_cancelWaitMs))
            m_rings.Abandon();
    }
}

void CConvProg::StopThreadsBy(uint32_t startTick, uint32_t boundMs)
{
    for (const ThreadHandle& thread : {m_effectsThread.load(), m_encoderThread.load(), m_batchThread}) {
        // One bound serves all three threads: of 5000 ms, 2000 already spent leave 3000 for the
        // next wait, and once the bound is used up the rest get 0. Unsigned subtraction stays
        // right when the tick count wraps.
        const uint32_t spent = GetTickCount() - startTick;
        if (!WaitForThread(thread, spent < boundMs ? boundMs - spent : 0))
            m_rings.Abandon();
    }
}

// Does the work of StopThreads without blocking, through repeated calls until it returns true.
// m_stopStep remembers between calls which thread is waited for, and Abort must have reset it and
// its start tick. Each thread gets a fresh m_cancelWaitMs when its turn comes, and one call passes
// over all threads that have ended by then.
bool CConvProg::StopThreadsStep()
{
    constexpr int kSteps = 3;
    while (m_stopStep < kSteps) {
        const ThreadHandle thread = m_stopStep == 0   ? m_effectsThread.load()
                                    : m_stopStep == 1 ? m_encoderThread.load()
                                                      : m_batchThread;
        const bool ended = !thread || thread->Ended();
        if (!ended && GetTickCount() - m_stopStepStart < m_cancelWaitMs)
            return false;
        if (!ended)
            m_rings.Abandon();
        ++m_stopStep;
        m_stopStepStart = GetTickCount();
    }
    return true;
}

bool CConvProg::ThreadsEnded() const
{
    for (const ThreadHandle& thread : {m_effectsThread.load(), m_encoderThread.load(), m_batchThread}) {
        if (thread && !thread->Ended())
            return false;
    }
    return true;
}

void CConvProg::HandleMessage(Message& msg)
{
    switch (msg.id) {
    case WM_CONV_PROGRESS:
        OnProgress(MessageFloat(msg.wParam), MessageFloat(msg.lParam));
        break;
    case WM_CONV_LOG:
        if (auto text = std::any_cast<std::string>(&msg.wParam))
            OnLogMessage(*text, static_cast<int16_t>(MessageInt(msg.lParam)));
        break;
    case WM_CONV_DONE:
        OnBatchDone();
        break;
    case WM_CONV_STOPPED:
        OnBatchStopped();
        break;
    case WM_CONV_FILE_STARTED:
        OnFileStarted();
        break;
    case WM_CONV_TASK_ENDED:
        if (auto ended = std::any_cast<EndedTask>(&msg.lParam))
            OnTaskEnded(static_cast<size_t>(MessageInt(msg.wParam)), *ended);
        break;
    default:
        break;
    }
}

void CConvProg::OnProgress(float filePercent, float overallPercent)
{
    // Progress still queued after a cancel or a failure must not move the figures.
    if (!Running())
        return;
    ++g_progressMessages;
    filePercent = ClampPercent(filePercent);
    overallPercent = ClampPercent(overallPercent);
    ShowPercent(*m_view, kFileFigures, filePercent);
    ShowPercent(*m_view, kOverallFigures, overallPercent);
    // Below a tenth of a second the speeds would jump about.
    if (g_progressMessages % 10 == 0)
        ShowBothTimes(filePercent, overallPercent, 0.1f);
}

void CConvProg::ShowBothTimes(float filePercent, float overallPercent, float shortestElapsed)
{
    // Each row on its own: files shorter than shortestElapsed still move the batch's.
    const float fileElapsed = m_clock->SecondsSince(m_fileStartTick.load());
    // The strict comparison also keeps an elapsed time of zero out of the divisions in ShowTimes
    // when ShowFinalFigures passes 0 as the bound.
    if (fileElapsed > shortestElapsed)
        ShowTimes(*m_view, kFileFigures, filePercent, fileElapsed, m_fileSeconds.load());
    const float overallElapsed = m_clock->SecondsSince(m_batchStartTick.load());
    if (overallElapsed > shortestElapsed)
        ShowTimes(*m_view, kOverallFigures, overallPercent, overallElapsed, m_overallSeconds.load());
}

void CConvProg::ShowFinalFigures()
{
    ShowPercent(*m_view, kFileFigures, 100.0f);
    // The final times and speeds: the figures of the last tenth message can be a second
    // old, and a batch shorter than ten messages would otherwise end showing none.
    ShowBothTimes(100.0f, 100.0f, 0.0f);
    // Set outright because ShowBothTimes skips the row when no time has been measured for the
    // file.
    m_view->SetControlText(IDC_FILE_LEFT, "00:00:00");
}

LaneFigures CConvProg::CurrentFigures() const
{
    LaneFigures figures;
    const int32_t index = m_current.load();
    // m_batchThread is tested first: StartBatch makes sure of the feed before it creates the
    // thread, so with a thread m_feed can be read.
    figures.busy = m_batchThread && !m_batchThread->Ended() && index >= 0 && static_cast<size_t>(index) < m_feed->Size();
    if (!figures.busy)
        return figures;
    const CConversionTask& task = m_feed->Task(static_cast<size_t>(index));
    figures.source = task.m_source;
    figures.caption = SourceCaption(task, true);
    const uint64_t total = task.m_totalSamples;
    figures.percent = total == 0 ? 0.0f
                                 : ClampPercent(static_cast<float>(100.0 * static_cast<double>(m_fileDone.load()) /
                                                                   static_cast<double>(total)));
    const float elapsed = m_clock->SecondsSince(m_fileStartTick.load());
    figures.speed = elapsed > 0.1f ? m_fileSeconds.load() / elapsed : 0.0f;
    return figures;
}

void CConvProg::OnLogMessage(const std::string& text, int level)
{
    // The first error of a task becomes the reason in its outcome: for a folder that cannot be
    // made, the line naming the folder, not the system's text after it.
    if (level == LogError && m_firstError.empty())
        m_firstError = text;
    m_view->AddLogLine(text, level);
}

// Settles the latest task without waiting for its message. An end already stored is handled as the
// message would be; a task still under way counts as cancelled only if AbandonOutput succeeds.
// m_lastEnded keeps a task from being counted twice.
void CConvProg::EndUnreportedTask()
{
    const LatestTask latest = m_latest.load();
    if (m_lastEnded == latest.index)
        return;
    if (latest.ended)
        OnTaskEnded(latest.index, *latest.ended);
    else if (latest.task && latest.task->AbandonOutput())
        OnTaskEnded(latest.index, {TaskEnd::Cancelled});
}

void CConvProg::OnTaskEnded(size_t index, EndedTask ended)
{
    // A task's end that EndUnreportedTask took already may still arrive as a message.
    if (m_lastEnded == index)
        return;
    m_lastEnded = index;
    const CConversionTask& task = m_feed->Task(index);
    const TaskEnd end = ended.end;
    if (end != TaskEnd::Converted && ended.ranStages) {
        if (end == TaskEnd::Cancelled)
            OnLogMessage(SourceCaption(task) + ": not converted (cancelled)", LogWarning);
        OnLogMessage("Converting status: ERROR.", LogError);
    }
    FileOutcome outcome = OutcomeOf(task, FileStatus::Converted, {});
    if (end == TaskEnd::Failed) {
        outcome.status = FileStatus::Failed;
        outcome.reason = m_firstError.empty() ? "the conversion did not complete" : m_firstError;
    } else if (end == TaskEnd::Cancelled) {
        outcome.status = FileStatus::Skipped;
        outcome.reason = kCancelledReason;
    }
    // Cleared per task, or the next failure would inherit this reason.
    m_firstError.clear();
    m_view->TaskEnded();
    m_view->FileEnded(outcome);
    m_outcomes->Add(std::move(outcome));
}

void CConvProg::OnBatchDone()
{
    // With m_running down, TogglePause refuses and AskCancel closes the window without asking,
    // which fits the buttons' new texts.
    m_running.store(false, std::memory_order_release);
    m_finished = true;
    ShowFinalFigures();
    ShowBatchEnd(*m_view, *m_outcomes, false);
}

void CConvProg::OnBatchStopped()
{
    m_stopped = true;
    // These outcomes must be in before ShowBatchEnd, which counts them in its texts.
    if (m_feed)
        ConcludeNotStarted(*m_feed, *m_outcomes, *m_view);
    ShowBatchEnd(*m_view, *m_outcomes, true);
}

void CConvProg::OnFileStarted()
{
    ShowFileStart(*m_view);
}

bool CConvProg::TogglePause()
{
    if (!Running())
        return false;
    const bool paused = !m_paused.load(std::memory_order_acquire);
    SetPaused(paused);
    m_view->SetButtonText(IDC_PAUSE_BUTTON, paused ? "Resume" : "Pause");
    return true;
}

void CConvProg::SetPaused(bool paused)
{
    m_paused.store(paused, std::memory_order_release);
    // The clock stops with the work, so a pause does not lower the speeds shown.
    if (paused)
        m_clock->Pause();
    else
        m_clock->Resume();
}

void CConvProg::OnCancel()
{
    if (AskCancel() != CancelAnswer::Aborting)
        return;
    StopThreads();
    m_view->EndDialog(0);
}

CConvProg::CancelAnswer CConvProg::AskCancel()
{
    if (!Running()) {
        m_view->EndDialog(0);
        return CancelAnswer::Closed;
    }
    const bool pausedBefore = m_paused.load(std::memory_order_acquire);
    SetPaused(true);
    if (ShowMessageBox("Do You Want to Cancel?", MB_YESNO) != IDYES) {
        // No leaves the batch as it was: a batch the user had paused stays paused. The
        // label follows, unless the batch ended while the question was open and the
        // button became "Open Dir".
        SetPaused(pausedBefore);
        if (Running())
            m_view->SetButtonText(IDC_PAUSE_BUTTON, pausedBefore ? "Resume" : "Pause");
        return CancelAnswer::Resumed;
    }
    Abort();
    m_view->EnableButton(IDC_PAUSE_BUTTON, false);
    m_view->EnableButton(IDC_CANCEL_BUTTON, false);
    m_view->SetCaption("Aborting, Please Wait...");
    return CancelAnswer::Aborting;
}

void CConvProg::Abort()
{
    // m_cancelled goes first: a worker that sees m_running down must already find it set, or
    // Unconverted would call the cancel a failure.
    m_cancelled.store(true, std::memory_order_seq_cst);
    m_running.store(false, std::memory_order_seq_cst);
    // Starts StopThreadsStep over at the effects thread, with a full wait.
    m_stopStep = 0;
    m_stopStepStart = GetTickCount();
}
