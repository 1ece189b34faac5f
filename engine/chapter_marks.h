#pragma once
#include "protocol/records.h"

#include <cstdint>
#include <string>
#include <vector>

// One chapter as an MP3's tag marks it: its span in milliseconds of the MP3's own
// timeline (end excluded) and its title.
struct ChapterMark {
    uint32_t startMs = 0;
    uint32_t endMs = 0;
    std::string title;
};

// The title a chapter is known by: its own, or "Chapter N" (N from 1) when the book
// names none.
std::string ChapterTitle(const std::string& title, uint32_t number);

// The marks of a book's chapters in an MP3 of outputFrames frames at outputRate, made
// from a source at sourceRate: each chapter ends where the next one starts, the last one
// at the end of the MP3. A start the MP3 does not reach is moved to its end.
std::vector<ChapterMark> ChapterMarks(const std::vector<reader::Chapter>& chapters, uint32_t sourceRate,
                                      uint32_t outputRate, uint64_t outputFrames);
