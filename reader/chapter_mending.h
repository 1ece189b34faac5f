#pragma once
// A chapter list as a file gives it, turned into the chapters a probe record carries.
#include "reader/mp4/chapter_list.h"
#include "protocol/records.h"

#include <cstdint>

namespace reader {

// Where the audio the conversion keeps lies in the audio track's media: its first frame
// is the media time `firstKept` (in `timeScale` units), and the presentation starts at
// `mediaStart`. A chapter at presentation time t starts at the frame for media time
// mediaStart + t, counted from firstKept, at `rate` frames per second.
struct ChapterTimeline {
    uint32_t rate = 0;
    uint32_t timeScale = 0;
    int64_t mediaStart = 0;
    int64_t firstKept = 0;
    uint64_t frames = 0; // the audio's length
};

// What a list is read with: as many entries as a record carries, and enough bytes of each
// title for kLargestChapterTitle bytes of UTF-8 even from UTF-16 with its byte-order mark
// (and a few more, so that a character cut at the end never shows).
mp4::ChapterLimits ChapterReadLimits();

// Sets probe.chapters and probe.chapterWarnings from the list: starts in frames (before
// the first kept frame: at it), titles as valid UTF-8 within kLargestChapterTitle bytes,
// sorted with duplicates dropped, entries at or past the end dropped, each mending noted.
void MendChapters(const mp4::ChapterList& list, const ChapterTimeline& timeline, ProbeRecord& probe);

} // namespace reader
