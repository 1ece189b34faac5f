#pragma once
#include "batch/batch_view.h"
#include "batch/file_outcome.h"
#include "batch/progress_controls.h"
#include "batch/task_feed.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The line that frames each task in the log.
extern const std::string kLogRule;

// "Total time elapsed ..., overall speed ...x." for a batch that took elapsedSecs of wall
// time to encode audioSecs of sound.
std::string TotalTimeText(float elapsedSecs, float audioSecs);

// Window thread, once every worker has ended: each task the batch never came to is
// skipped, in the outcomes and on the view.
void ConcludeNotStarted(const TaskFeed& feed, BatchOutcomes& outcomes, BatchView& view);

// Window thread, once a cancel stopped every worker: each task never handed out is
// skipped as cancelled, in the outcomes and on the view. The tasks handed out end as
// their workers ended them.
void ConcludeCancelled(const TaskFeed& feed, BatchOutcomes& outcomes, BatchView& view);

void AddLogLines(BatchView& view, const std::vector<std::pair<std::string, int>>& lines);

// The last log line of a batch that ran to its end: "Finished converting, all done" when
// every file was converted, else how many of its files were.
std::string FinishedText(const BatchOutcomes& outcomes);

// "4 of 5 files converted": the outcomes in a few words, skipped files included.
std::string ConvertedText(const BatchOutcomes& outcomes);

// Whole seconds, INT_MAX for more than an int holds.
int WholeSeconds(double seconds);

// A percentage the estimate undershot shows as 100; one that is not a number as 0.
float ClampPercent(float percent);

// The controls of one row of figures: the file's or the whole batch's.
struct FigureRow {
    int percent, bar, elapsed, left, speed;
};
constexpr FigureRow kFileFigures{IDC_FILE_PERCENT, IDC_FILE_BAR, IDC_FILE_ELAPSED, IDC_FILE_LEFT, IDC_FILE_SPEED};
constexpr FigureRow kOverallFigures{IDC_OVERALL_PERCENT, IDC_OVERALL_BAR, IDC_OVERALL_ELAPSED, IDC_OVERALL_LEFT,
                                    IDC_OVERALL_SPEED};

// A row's percentage, as text and on its bar.
void ShowPercent(BatchView& view, const FigureRow& row, float percent);

// The file's row as a file starts: nothing done, no time spent, no speed.
void ShowFileStart(BatchView& view);

// A row's time elapsed, the time left at that pace (unless nothing is done yet) and the
// speed, for elapsedSecs of wall time that encoded audioSecs of sound.
void ShowTimes(BatchView& view, const FigureRow& row, float percent, float elapsedSecs, float audioSecs);

// The batch's figures and caption once it ran to its end, and the last log line.
void ShowBatchFinished(BatchView& view, const std::string& lastLine);

// The caption of a batch that a failure stopped.
void ShowBatchStopped(BatchView& view);

// Once the batch is over: the pause button opens the output folder, cancel finishes.
void OfferOutputFolder(BatchView& view);

// The end of a batch once every outcome is in: the lines naming what was not converted,
// the buttons of a batch that is over, and the caption of a batch a failure stopped or
// of one that ran to its end (with its last log line), and the view hears that the batch
// is over. `stopped`: a failure stopped it.
void ShowBatchEnd(BatchView& view, const BatchOutcomes& outcomes, bool stopped);
