#pragma once
#include <cstdint>
#include <string>

// The log line for a book whose chapter list the reader had to mend (the ChapterWarning
// bits of its probe record), saying what was mended; empty when nothing was.
std::string ChapterWarningText(const std::string& source, uint8_t warnings);
