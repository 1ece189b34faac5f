/*
 * Stands between one lane's controller and the shared view: each call is forwarded, dropped or
 * held, mostly by m_alone, which is fixed at construction. Held lines leave only through
 * TaskEnded, so it has to be called after a lane's last line too.
 */
#include "batch/lane_view.h"

#include "batch/progress_controls.h"

LaneView::LaneView(std::shared_ptr<BatchView> view, bool alone) : m_view(std::move(view)), m_alone(alone)
{
}

void LaneView::SetControlText(int id, const std::string& text)
{
    if (m_alone || id == IDC_SOURCE || id == IDC_DESTINATION)
        m_view->SetControlText(id, text);
}

void LaneView::SetProgressBar(int id, int position)
{
    if (m_alone)
        m_view->SetProgressBar(id, position);
}

void LaneView::AddLogLine(const std::string& text, int level)
{
    if (m_alone)
        m_view->AddLogLine(text, level);
    else
        m_held.push_back({text, level, std::chrono::system_clock::now()});
}

void LaneView::SetCaption(const std::string& text)
{
    if (m_alone)
        m_view->SetCaption(text);
}

// ParallelBatch sets the buttons on the shared view itself, so a lane's request is dropped even
// when it is alone.
void LaneView::SetButtonText(int, const std::string&)
{
}

void LaneView::EnableButton(int, bool)
{
}

void LaneView::StartTimer(int, uint32_t)
{
}

void LaneView::EndDialog(int)
{
    // The parallel batch closes the view once, for all lanes.
}

void LaneView::TaskEnded()
{
    for (const HeldLine& line : m_held)
        m_view->AddLogLineAt(line.text, line.level, line.when);
    // Conclude calls TaskEnded once more for every lane; lines kept here would then be logged
    // twice.
    m_held.clear();
    m_view->TaskEnded();
}

void LaneView::FileConverted(const std::string& destination)
{
    m_view->FileConverted(destination);
}

void LaneView::FileEnded(const FileOutcome& outcome)
{
    m_view->FileEnded(outcome);
}
