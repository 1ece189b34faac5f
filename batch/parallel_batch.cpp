/*
 * Runs several batch controllers side by side and presents them as one batch. The constructor
 * gives every lane the same feed, clock and outcomes; a lane's messages are wrapped with its index
 * on the way out and unwrapped by HandleMessage on the window thread. Start comes first,
 * ShowFigures adds up the lanes while they run, and Conclude comes last, once the lanes ended or
 * were stopped. A cancel and a failure both close the feed, and m_cancelled tells them apart.
 */
#include "batch/parallel_batch.h"

#include "batch/batch_report.h"
#include "batch/lane_view.h"
#include "batch/progress_controls.h"
#include "engine/messages.h"
#include "platform/format_text.h"
#include "platform/message_box.h"
#include "platform/ticks.h"

#include <algorithm>
#include <numeric>

namespace {

// A lane's message on its way to the window thread, with the lane's index.
constexpr uint32_t WM_CONV_LANE = 1132;

// The lane's message travels whole inside the new one, so its own id and parameters reach the
// lane's handler unchanged.
class LaneTarget final : public MessageTarget {
public:
    LaneTarget(std::shared_ptr<MessageTarget> target, size_t lane) : m_target(std::move(target)), m_lane(lane) {}

    bool Post(Message msg) override { return m_target->Post(Wrapped(std::move(msg))); }

    bool Send(Message msg, const std::atomic<bool>& keepWaiting) override
    {
        return m_target->Send(Wrapped(std::move(msg)), keepWaiting);
    }

private:
    Message Wrapped(Message msg) const { return Message{WM_CONV_LANE, m_lane, std::move(msg)}; }

    std::shared_ptr<MessageTarget> m_target;
    size_t m_lane;
};

uint64_t TotalSamples(const std::vector<CConversionTask>& tasks)
{
    // The type of the start value is the type of the sum: a plain 0 would add up in an int and cut
    // off large totals.
    return std::accumulate(tasks.begin(), tasks.end(), uint64_t{0},
                           [](uint64_t sum, const CConversionTask& task) { return sum + task.m_totalSamples; });
}

} // namespace

ParallelBatch::ParallelBatch(std::vector<CConversionTask> tasks, size_t lanes, std::shared_ptr<BatchView> view,
                             std::shared_ptr<MessageTarget> target)
    : m_view(std::move(view)), m_totalSamples(TotalSamples(tasks))
{
    // The tasks leave the parameter here, which is why their samples are summed in the initialiser
    // list and their number is asked of the feed.
    m_feed = std::make_shared<TaskFeed>(std::move(tasks));
    // Five lanes for three tasks make three. No lanes or no tasks still make one, because
    // StartTick and ConcludeFinished use the first lane unchecked.
    const size_t count = std::max<size_t>(1, std::min(lanes, m_feed->Size()));
    for (size_t i = 0; i < count; ++i) {
        auto laneView = std::make_shared<LaneView>(m_view, count == 1);
        auto lane = std::make_shared<CConvProg>(laneView, std::make_shared<LaneTarget>(target, i));
        lane->m_feed = m_feed;
        lane->m_reportsBatchEnd = false;
        // The total of the whole batch, not a share of it: which tasks a lane will take from the
        // feed is not known yet.
        lane->m_overallTotal.store(m_totalSamples);
        lane->m_clock = m_clock;
        lane->m_outcomes = m_outcomes;
        m_laneViews.push_back(laneView);
        m_lanes.push_back(lane);
    }
}

void ParallelBatch::GoOnAfterFailure(bool goOn)
{
    for (const auto& lane : m_lanes)
        lane->m_goOnAfterFailure = goOn;
}

void ParallelBatch::AddSkipped(FileOutcome outcome)
{
    m_skipped.push_back(std::move(outcome));
}

void ParallelBatch::Start()
{
    m_started = true;
    for (const auto& lane : m_lanes)
        lane->StartBatch();
}

void ParallelBatch::HandleMessage(Message& msg)
{
    if (msg.id != WM_CONV_LANE)
        return;
    const size_t lane = static_cast<size_t>(MessageInt(msg.wParam));
    // The pointer form of any_cast gives null for a payload of another type instead of throwing,
    // so such a message is dropped, as is one with an index beyond the lanes.
    if (auto inner = std::any_cast<Message>(&msg.lParam); inner && lane < m_lanes.size())
        m_lanes[lane]->HandleMessage(*inner);
}

void ParallelBatch::ShowFigures()
{
    // One lane shows its own figures, the file's among them.
    if (m_lanes.size() == 1 || m_feed->HandedOut() == 0 || !Running())
        return;
    uint64_t done = 0;
    for (const auto& lane : m_lanes)
        done += lane->m_overallDone.load();
    // With 3,000,000 of 4,000,000 samples done over all lanes this is 75. A total of zero shows 0
    // instead of dividing by it.
    const float percent = m_totalSamples > 0 ? ClampPercent(100.0f * static_cast<float>(done) / static_cast<float>(m_totalSamples)) : 0.0f;
    m_view->SetCaption(FormatText("Converting %d/%d", static_cast<int>(m_feed->HandedOut()), static_cast<int>(m_feed->Size())));
    ShowPercent(*m_view, kOverallFigures, percent);
    const float elapsed = m_clock->SecondsSince(StartTick());
    if (elapsed > 0.1f)
        ShowTimes(*m_view, kOverallFigures, percent, elapsed, AudioSeconds());
    for (size_t i = 0; i < m_lanes.size(); ++i)
        m_view->ShowLane(i, m_lanes[i]->CurrentFigures());
}

bool ParallelBatch::TogglePause()
{
    if (!Running())
        return false;
    SetPaused(!m_paused);
    // SetPaused has already changed m_paused, so the label offers the opposite of the new state: a
    // batch just paused shows "Resume".
    m_view->SetButtonText(IDC_PAUSE_BUTTON, m_paused ? "Resume" : "Pause");
    return true;
}

void ParallelBatch::SetPaused(bool paused)
{
    // May be given the state the batch already has: AskCancel pauses a paused batch again.
    m_paused = paused;
    for (const auto& lane : m_lanes)
        lane->SetPaused(paused);
}

CConvProg::CancelAnswer ParallelBatch::AskCancel()
{
    if (!Running()) {
        m_view->EndDialog(0);
        return CConvProg::CancelAnswer::Closed;
    }
    // Kept because the pause for the question overwrites m_paused.
    const bool pausedBefore = m_paused;
    SetPaused(true);
    if (ShowMessageBox("Do You Want to Cancel?", MB_YESNO) != IDYES) {
        // No leaves the batch as it was: a batch the user had paused stays paused. Once
        // the batch ended while the question was open, the buttons are already those of
        // a finished batch.
        SetPaused(pausedBefore);
        return CConvProg::CancelAnswer::Resumed;
    }
    AbortLanes();
    m_view->EnableButton(IDC_PAUSE_BUTTON, false);
    m_view->EnableButton(IDC_CANCEL_BUTTON, false);
    m_view->SetCaption("Aborting, Please Wait...");
    return CConvProg::CancelAnswer::Aborting;
}

void ParallelBatch::AbortLanes()
{
    // Set first, so Running is false from here on and Conclude takes the closed feed for a cancel,
    // not a failure.
    m_cancelled = true;
    // Closed before the first lane is aborted, so a lane the loop has not reached yet cannot take
    // another task meanwhile.
    m_feed->Close();
    for (const auto& lane : m_lanes)
        lane->Abort();
}

bool ParallelBatch::StopThreadsStep()
{
    bool over = true;
    // The call stands left of the && so that every lane is stepped each time; the other way round,
    // the first lane still waiting would keep the later ones from moving on.
    for (const auto& lane : m_lanes)
        over = lane->StopThreadsStep() && over;
    return over;
}

void ParallelBatch::Cancel(uint32_t boundMs)
{
    AbortLanes();
    // One bound for all: waiting for each lane in turn would add up the bounds of the
    // threads that do not answer.
    const uint32_t start = GetTickCount();
    for (const auto& lane : m_lanes)
        lane->StopThreadsBy(start, boundMs);
    m_view->EndDialog(0);
}

bool ParallelBatch::LanesEnded() const
{
    // A lane without a thread counts as not ended, so a batch that was never started is not
    // mistaken for one that is over.
    return std::all_of(m_lanes.begin(), m_lanes.end(),
                       [](const auto& lane) { return lane->m_batchThread && lane->m_batchThread->Ended(); });
}

bool ParallelBatch::ThreadsEnded() const
{
    return std::all_of(m_lanes.begin(), m_lanes.end(), [](const auto& lane) { return lane->ThreadsEnded(); });
}

void ParallelBatch::Conclude()
{
    if (m_concluded)
        return;
    // Comes before the held lines are released below: a line logged here beside other lanes would
    // otherwise stay in its lane view.
    if (m_cancelled) {
        for (const auto& lane : m_lanes)
            lane->EndUnreportedTask();
    }
    for (const auto& laneView : m_laneViews)
        laneView->TaskEnded();
    m_concluded = true;
    if (m_cancelled) {
        // The view hears of every file, as after a stop; the window is closing, so
        // no closing lines are written.
        ConcludeCancelled(*m_feed, *m_outcomes, *m_view);
        ReportSkipped();
        return;
    }
    ConcludeNotStarted(*m_feed, *m_outcomes, *m_view);
    // Has to come before ShowBatchEnd, which is handed the outcomes: files added later would be
    // missing there.
    ReportSkipped();
    // A lane closes the feed when a failure stops it.
    if (m_feed->Closed()) {
        // m_finished stays false on this path, as after a cancel.
        m_stopped = true;
        ShowBatchEnd(*m_view, *m_outcomes, true);
        return;
    }
    ConcludeFinished();
}

void ParallelBatch::ReportSkipped()
{
    for (FileOutcome& outcome : m_skipped) {
        // The view gets the outcome first, since the next line moves its contents away.
        m_view->FileEnded(outcome);
        m_outcomes->Add(std::move(outcome));
    }
    m_skipped.clear();
}

void ParallelBatch::ConcludeFinished()
{
    // Looks at the feed's tasks alone. A file given to AddSkipped was never one of them, so
    // Finished can be true for a batch that reports skipped files.
    m_finished = m_feed->Unconverted().empty();
    if (m_feed->Size() > 1) {
        m_view->AddLogLine(kLogRule, LogInfo);
        m_view->AddLogLine(TotalTimeText(m_clock->SecondsSince(StartTick()), AudioSeconds()), LogInfo);
    }
    if (m_lanes.size() == 1) {
        m_lanes.front()->ShowFinalFigures();
    } else {
        // Any time above zero will do here, unlike the tenth of a second ShowFigures waits for, so
        // a batch of 0.05 seconds still gets its final times.
        const float elapsed = m_clock->SecondsSince(StartTick());
        if (elapsed > 0.0f)
            ShowTimes(*m_view, kOverallFigures, 100.0f, elapsed, AudioSeconds());
        for (size_t i = 0; i < m_lanes.size(); ++i)
            m_view->ShowLane(i, LaneFigures{});
    }
    ShowBatchEnd(*m_view, *m_outcomes, false);
}

uint32_t ParallelBatch::StartTick() const
{
    // The lanes start together.
    return m_lanes.front()->m_batchStartTick.load();
}

float ParallelBatch::AudioSeconds() const
{
    float seconds = 0.0f;
    for (const auto& lane : m_lanes)
        seconds += lane->m_overallSeconds.load();
    return seconds;
}
