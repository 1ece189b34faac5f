#pragma once
// The Nero chapter list: a chpl box in the moov's udta.
#include "reader/mp4/chapter_list.h"

#include <cstdint>
#include <span>

namespace mp4 {

// Times are in units of 100 ns. Version 0 counts its entries in one byte; version 1 has a
// reserved byte and a 32-bit count (which reads a one-byte count behind four zero bytes,
// the other way writers fill those five bytes, alike). Each entry is a 64-bit time, a
// one-byte title length and the title.
ChapterList ReadNeroChapters(std::span<const uint8_t> chpl, const ChapterLimits& limits);

} // namespace mp4
