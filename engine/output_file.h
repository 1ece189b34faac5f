#pragma once
#include <cstdio>

class CConversionTask;
class PartFile;

// The task's MP3 file while it is written: a hidden part file beside m_destination that
// takes its final name only when it is complete.

// Creates the task's part file, once this run has swept the folder of part files that
// runs which died left behind, and opens a stream for writing it. Null (the failure and
// its reason posted, the task failed) otherwise.
FILE* CreateOutputFile(CConversionTask& task, PartFile& part);

// Puts the complete part file on the disk and gives it the destination's name, or the
// next free one when another file took it meanwhile (m_destination follows). False when
// the task was abandoned meanwhile or anything failed; the part file is gone then.
bool KeepOutputFile(CConversionTask& task, PartFile& part);

// Removes the part file of a task that did not complete; a failed one says so in the log.
void DiscardOutputFile(CConversionTask& task, PartFile& part);
