#pragma once
#include "batch/batch_view.h"
#include "batch/task_feed.h"

#include <cstdint>
#include <string>
#include <vector>

// The line that frames each task in the log.
extern const std::string kLogRule;

// "Total time elapsed ..., overall speed ...x." for a batch that took elapsedSecs of wall
// time to encode audioSecs of sound.
std::string TotalTimeText(float elapsedSecs, float audioSecs);

// The log lines of a batch that stopped: how many files are left, then each by name.
std::vector<std::string> StopReport(const TaskFeed& feed);

// Seconds since a GetTickCount value.
float SecondsSince(uint32_t tick);

// Whole seconds, INT_MAX for more than an int holds.
int WholeSeconds(double seconds);

// A percentage the estimate undershot shows as 100; one that is not a number as 0.
float ClampPercent(float percent);

// The overall time elapsed, the time left at that pace and the speed of the batch.
void ShowOverallTimes(BatchView& view, float percent, float elapsedSecs, float audioSecs);
