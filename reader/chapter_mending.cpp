/*
 * Converts chapter times to frame numbers, mends the titles, and leaves the chapters in strictly
 * rising order within the audio. MendChapters converts first, then sorts and drops duplicates,
 * then cuts at the end, since each step relies on the one before. What it had to mend is gathered
 * as warning bits in the probe record.
 */
#include "reader/chapter_mending.h"

#include "protocol/utf8_text.h"

#include <algorithm>

namespace reader {

namespace {

using Wide = __int128;

// value * numerator / denominator, rounded to the nearest.
Wide Rescale(Wide value, uint64_t numerator, uint64_t denominator)
{
    const Wide scaled = value * static_cast<Wide>(numerator);
    const Wide half = static_cast<Wide>(denominator / 2);
    // Division truncates towards zero, so negatives are rounded by magnitude: -3 * 1 / 2 gives -(4
    // / 2) = -2.
    return scaled >= 0 ? (scaled + half) / static_cast<Wide>(denominator)
                       : -((-scaled + half) / static_cast<Wide>(denominator));
}

// The frame a chapter starts at; UINT64_MAX for a time beyond any audio.
uint64_t StartFrame(uint64_t time, uint64_t listScale, const ChapterTimeline& timeline)
{
    Wide frame = Rescale(time, timeline.rate, listScale);
    // With both rates 44100, mediaStart 2048 and firstKept 1024, every chapter moves 1024 frames
    // later.
    if (timeline.timeScale != 0)
        frame += Rescale(static_cast<Wide>(timeline.mediaStart) - timeline.firstKept, timeline.rate, timeline.timeScale);
    return static_cast<uint64_t>(std::clamp<Wide>(frame, 0, UINT64_MAX));
}

bool ByStart(const Chapter& a, const Chapter& b)
{
    return a.start < b.start;
}

bool SameStart(const Chapter& a, const Chapter& b)
{
    return a.start == b.start;
}

} // namespace

mp4::ChapterLimits ChapterReadLimits()
{
    return {kMostChapters, 2 * kLargestChapterTitle + 6};
}

void MendChapters(const mp4::ChapterList& list, const ChapterTimeline& timeline, ProbeRecord& probe)
{
    std::vector<Chapter>& chapters = probe.chapters;
    chapters.clear();
    probe.chapterWarnings = 0;
    if (list.damaged)
        probe.chapterWarnings |= kChaptersDamaged;
    if (list.truncated)
        probe.chapterWarnings |= kChaptersTooMany;
    // Without either rate no start can be computed; the list stays empty, but the warnings set
    // above remain.
    if (list.timeScale == 0 || timeline.rate == 0)
        return;
    for (const mp4::ChapterEntry& entry : list.entries)
        chapters.push_back({StartFrame(entry.time, list.timeScale, timeline), MendedText(entry.title, kLargestChapterTitle)});
    // Sorting keeps the file's order among equal starts: of those, the first one stays.
    if (std::adjacent_find(chapters.begin(), chapters.end(), [](const Chapter& a, const Chapter& b) {
            // Equal neighbours count as out of order too, so duplicates in an otherwise sorted
            // list still reach the removal below.
            return b.start <= a.start;
        }) != chapters.end()) {
        probe.chapterWarnings |= kChaptersUnsorted;
        std::stable_sort(chapters.begin(), chapters.end(), ByStart);
        // std::unique compares neighbours only, so it needs the sort first.
        chapters.erase(std::unique(chapters.begin(), chapters.end(), SameStart), chapters.end());
    }
    const auto past = std::find_if(chapters.begin(), chapters.end(),
                                   [&](const Chapter& c) { return c.start >= timeline.frames; });
    if (past != chapters.end()) {
        probe.chapterWarnings |= kChaptersPastEnd;
        // Starts are rising by now, so everything after the first one past the end is past it too.
        chapters.erase(past, chapters.end());
    }
}

} // namespace reader
