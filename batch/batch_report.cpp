#include "batch/batch_report.h"

#include "engine/messages.h"
#include "library/format_hms.h"
#include "platform/format_text.h"
#include "platform/ticks.h"

#include <climits>

const std::string kLogRule(99, '-');

float SecondsSince(uint32_t tick)
{
    return static_cast<float>(static_cast<uint32_t>(GetTickCount() - tick) / 1000.0);
}

int WholeSeconds(double seconds)
{
    return seconds < INT_MAX ? static_cast<int>(seconds) : INT_MAX;
}

std::string TotalTimeText(float elapsedSecs, float audioSecs)
{
    return FormatText("Total time elapsed %.2f secs, overall speed %.2fx.", elapsedSecs, audioSecs / elapsedSecs);
}

std::vector<std::string> StopReport(const TaskFeed& feed)
{
    const std::vector<size_t> left = feed.Unconverted();
    std::vector<std::string> lines{FormatText("The batch stopped: %d of %d files left unconverted.",
                                              static_cast<int>(left.size()), static_cast<int>(feed.Size()))};
    for (size_t index : left)
        lines.push_back("Not converted: " + feed.Task(index).m_source);
    return lines;
}

float ClampPercent(float percent)
{
    return percent > 100.0f ? 100.0f : percent >= 0.0f ? percent : 0.0f;
}

void ShowPercent(BatchView& view, const FigureRow& row, float percent)
{
    view.SetControlText(row.percent, FormatText("%5.2lf%%", static_cast<double>(percent)));
    view.SetProgressBar(row.bar, static_cast<int>(percent));
}

void ShowTimes(BatchView& view, const FigureRow& row, float percent, float elapsedSecs, float audioSecs)
{
    view.SetControlText(row.elapsed, FormatHms(WholeSeconds(elapsedSecs)));
    if (percent > 0)
        view.SetControlText(row.left, FormatHms(WholeSeconds((100 - percent) * elapsedSecs / percent)));
    view.SetControlText(row.speed, FormatText(" %5.2fx", static_cast<double>(audioSecs / elapsedSecs)));
}

void ShowBatchFinished(BatchView& view)
{
    ShowPercent(view, kOverallFigures, 100.0f);
    view.SetControlText(IDC_OVERALL_LEFT, "00:00:00");
    view.SetCaption("Finished Converting");
    view.AddLogLine("Finished converting, all done", LogInfo);
}
