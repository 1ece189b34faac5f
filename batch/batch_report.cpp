/*
 * Turns a batch's figures and outcomes into the texts and view updates the user sees. It keeps no
 * state beyond a constant: the functions work on the feed, outcomes or view passed in. The end of
 * a batch needs an order: ConcludeNotStarted first adds the tasks that were never begun, then
 * ShowBatchEnd writes the report, switches the buttons and sets the caption, counting whatever
 * outcomes are in by then. ShowPercent and ShowTimes draw either row of figures, chosen by a
 * FigureRow of control ids.
 */
#include "batch/batch_report.h"

#include "batch/source_caption.h"
#include "engine/messages.h"
#include "library/format_hms.h"
#include "platform/format_text.h"

#include <climits>

const std::string kLogRule(99, '-');

int WholeSeconds(double seconds)
{
    // NaN fails the comparison too and gives INT_MAX, so neither it nor a huge estimate reaches
    // the cast, which is undefined for values an int cannot hold.
    return seconds < INT_MAX ? static_cast<int>(seconds) : INT_MAX;
}

std::string TotalTimeText(float elapsedSecs, float audioSecs)
{
    return FormatText("Total time elapsed %.2f secs, overall speed %.2fx.", elapsedSecs, audioSecs / elapsedSecs);
}

void ConcludeNotStarted(const TaskFeed& feed, BatchOutcomes& outcomes, BatchView& view)
{
    for (size_t index = 0; index < feed.Size(); ++index) {
        if (feed.StateOf(index) != TaskFeed::State::Open)
            continue;
        FileOutcome outcome = OutcomeOf(feed.Task(index), FileStatus::Skipped, kNotStartedReason);
        // The view reads the outcome before the next line moves it away.
        view.FileEnded(outcome);
        outcomes.Add(std::move(outcome));
    }
}

void ConcludeCancelled(const TaskFeed& feed, BatchOutcomes& outcomes, BatchView& view)
{
    // With 4 of 6 tasks handed out, indexes 4 and 5 are skipped. Earlier tasks get their outcome
    // from their own end, so visiting them here would count them twice.
    for (size_t index = feed.HandedOut(); index < feed.Size(); ++index) {
        FileOutcome outcome = OutcomeOf(feed.Task(index), FileStatus::Skipped, kCancelledReason);
        view.FileEnded(outcome);
        outcomes.Add(std::move(outcome));
    }
}

void AddLogLines(BatchView& view, const std::vector<std::pair<std::string, int>>& lines)
{
    for (const auto& [text, level] : lines)
        view.AddLogLine(text, level);
}

std::string FinishedText(const BatchOutcomes& outcomes)
{
    // The line agrees with the report above it: "all done" only when every file the
    // batch was given was converted, the skipped ones (unreadable, never started) counted.
    const size_t converted = outcomes.Count(FileStatus::Converted);
    // An empty batch is also "all done", as 0 equals 0.
    if (converted == outcomes.All().size())
        return "Finished converting, all done";
    return FormatText("Finished converting, %d of %d files converted", static_cast<int>(converted),
                      static_cast<int>(outcomes.All().size()));
}

std::string ConvertedText(const BatchOutcomes& outcomes)
{
    return FormatText("%d of %d files converted", static_cast<int>(outcomes.Count(FileStatus::Converted)),
                      static_cast<int>(outcomes.All().size()));
}

float ClampPercent(float percent)
{
    // 103.2 gives 100. NaN fails both comparisons and falls through to 0.
    return percent > 100.0f ? 100.0f : percent >= 0.0f ? percent : 0.0f;
}

void ShowPercent(BatchView& view, const FigureRow& row, float percent)
{
    view.SetControlText(row.percent, FormatText("%5.2lf%%", static_cast<double>(percent)));
    view.SetProgressBar(row.bar, static_cast<int>(percent));
}

void ShowFileStart(BatchView& view)
{
    ShowPercent(view, kFileFigures, 0.0f);
    view.SetControlText(IDC_FILE_ELAPSED, FormatHms(0));
    view.SetControlText(IDC_FILE_LEFT, FormatHms(0));
    view.SetControlText(IDC_FILE_SPEED, FormatText(" %5.2fx", 0.0));
}

void ShowTimes(BatchView& view, const FigureRow& row, float percent, float elapsedSecs, float audioSecs)
{
    view.SetControlText(row.elapsed, FormatHms(WholeSeconds(elapsedSecs)));
    // At 25 percent after 30 seconds, 75 * 30 / 25 gives 90 seconds left. At 0 percent there is
    // nothing to divide by, and the label keeps its text.
    if (percent > 0)
        view.SetControlText(row.left, FormatHms(WholeSeconds((100 - percent) * elapsedSecs / percent)));
    view.SetControlText(row.speed, FormatText(" %5.2fx", static_cast<double>(audioSecs / elapsedSecs)));
}

void ShowBatchFinished(BatchView& view, const std::string& lastLine)
{
    ShowPercent(view, kOverallFigures, 100.0f);
    view.SetControlText(IDC_OVERALL_LEFT, "00:00:00");
    view.SetCaption("Finished Converting");
    view.AddLogLine(lastLine, LogInfo);
}

void ShowBatchStopped(BatchView& view)
{
    // "Converting 2/6" would go on claiming a conversion that no longer runs.
    view.SetCaption("Stopped Converting");
}

void OfferOutputFolder(BatchView& view)
{
    view.EnableButton(IDC_PAUSE_BUTTON, true);
    view.SetButtonText(IDC_PAUSE_BUTTON, "Open Dir");
    view.SetButtonText(IDC_CANCEL_BUTTON, "Finish");
}

void ShowBatchEnd(BatchView& view, const BatchOutcomes& outcomes, bool stopped)
{
    AddLogLines(view, outcomes.ReportLines(stopped));
    OfferOutputFolder(view);
    if (stopped)
        ShowBatchStopped(view);
    else
        ShowBatchFinished(view, FinishedText(outcomes));
    view.BatchEnded(stopped ? "Stopped Converting" : "Finished Converting", ConvertedText(outcomes));
}
