#include "batch/parallel_batch.h"

#include "batch/batch_report.h"
#include "batch/lane_view.h"
#include "batch/progress_controls.h"
#include "engine/messages.h"
#include "platform/format_text.h"
#include "platform/ticks.h"

#include <algorithm>
#include <numeric>

namespace {

// A lane's message on its way to the window thread, with the lane's index.
constexpr uint32_t WM_CONV_LANE = 1132;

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
    return std::accumulate(tasks.begin(), tasks.end(), uint64_t{0},
                           [](uint64_t sum, const CConversionTask& task) { return sum + task.m_totalSamples; });
}

} // namespace

ParallelBatch::ParallelBatch(std::vector<CConversionTask> tasks, size_t lanes, std::shared_ptr<BatchView> view,
                             std::shared_ptr<MessageTarget> target)
    : m_view(std::move(view)), m_totalSamples(TotalSamples(tasks))
{
    m_feed = std::make_shared<TaskFeed>(std::move(tasks));
    const size_t count = std::max<size_t>(1, std::min(lanes, m_feed->Size()));
    for (size_t i = 0; i < count; ++i) {
        auto laneView = std::make_shared<LaneView>(m_view, count == 1);
        auto lane = std::make_shared<CConvProg>(laneView, std::make_shared<LaneTarget>(target, i));
        lane->m_feed = m_feed;
        lane->m_reportsBatchEnd = false;
        lane->m_overallTotal.store(m_totalSamples);
        m_laneViews.push_back(laneView);
        m_lanes.push_back(lane);
    }
}

void ParallelBatch::Start()
{
    for (const auto& lane : m_lanes)
        lane->StartBatch();
}

void ParallelBatch::HandleMessage(Message& msg)
{
    if (msg.id != WM_CONV_LANE)
        return;
    const size_t lane = static_cast<size_t>(MessageInt(msg.wParam));
    if (auto inner = std::any_cast<Message>(&msg.lParam); inner && lane < m_lanes.size())
        m_lanes[lane]->HandleMessage(*inner);
}

void ParallelBatch::ShowFigures()
{
    // One lane shows its own figures, the file's among them.
    if (m_lanes.size() == 1 || m_feed->HandedOut() == 0)
        return;
    uint64_t done = 0;
    for (const auto& lane : m_lanes)
        done += lane->m_overallDone.load();
    const float percent = m_totalSamples > 0 ? ClampPercent(100.0f * static_cast<float>(done) / static_cast<float>(m_totalSamples)) : 0.0f;
    m_view->SetCaption(FormatText("Converting %d/%d", static_cast<int>(m_feed->HandedOut()), static_cast<int>(m_feed->Size())));
    ShowPercent(*m_view, kOverallFigures, percent);
    const float elapsed = SecondsSince(StartTick());
    if (elapsed > 0.1f)
        ShowTimes(*m_view, kOverallFigures, percent, elapsed, AudioSeconds());
}

void ParallelBatch::Cancel(uint32_t boundMs)
{
    m_cancelled = true;
    m_feed->Close();
    for (const auto& lane : m_lanes)
        lane->Abort();
    // One bound for all: waiting for each lane in turn would add up the bounds of the
    // threads that do not answer.
    const uint32_t start = GetTickCount();
    for (const auto& lane : m_lanes)
        lane->StopThreadsBy(start, boundMs);
    m_view->EndDialog(0);
}

bool ParallelBatch::LanesEnded() const
{
    return std::all_of(m_lanes.begin(), m_lanes.end(),
                       [](const auto& lane) { return lane->m_batchThread && lane->m_batchThread->Ended(); });
}

bool ParallelBatch::ThreadsEnded() const
{
    return std::all_of(m_lanes.begin(), m_lanes.end(), [](const auto& lane) { return lane->ThreadsEnded(); });
}

void ParallelBatch::Conclude()
{
    for (const auto& laneView : m_laneViews)
        laneView->TaskEnded();
    if (m_cancelled)
        return;
    if (!m_feed->Unconverted().empty()) {
        for (const std::string& line : StopReport(*m_feed))
            m_view->AddLogLine(line, LogWarning);
        return;
    }
    ConcludeFinished();
}

void ParallelBatch::ConcludeFinished()
{
    m_finished = true;
    if (m_feed->Size() > 1) {
        m_view->AddLogLine(kLogRule, LogInfo);
        m_view->AddLogLine(TotalTimeText(SecondsSince(StartTick()), AudioSeconds()), LogInfo);
    }
    ShowBatchFinished(*m_view);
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
