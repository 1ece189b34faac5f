#pragma once
// The two chapter lists an MP4 file may hold, read on request from an opened file.
#include "reader/mp4/chapter_list.h"
#include "reader/mp4/mp4ff.h"

namespace mp4 {

// The chapter track the given (audio) track names; not present when it names none.
ChapterList TrackChapters(mp4ff_t* f, int track, const ChapterLimits& limits);

// The movie's Nero chapter list; not present when the file has none.
ChapterList NeroChapters(const mp4ff_t* f, const ChapterLimits& limits);

} // namespace mp4
