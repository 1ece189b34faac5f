#pragma once
#include <cstdio>
#include <string>

class CConversionTask;

// The task's MP3 file while it is written: a hidden part file beside m_destination that
// takes its final name only when it is complete.

// Opens a new part file for writing; null (the failure posted, the task failed) otherwise.
FILE* CreateOutputFile(CConversionTask& task, std::string& partPath);

// Gives the complete part file the destination's name, or the next free one when another
// file took it meanwhile (m_destination follows); false (the task failed) otherwise.
bool KeepOutputFile(CConversionTask& task, const std::string& partPath);

// Removes the part file of a task that failed and says so in the log.
void DiscardOutputFile(CConversionTask& task, const std::string& partPath);
