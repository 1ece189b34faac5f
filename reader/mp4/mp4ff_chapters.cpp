/*
 * Answers from what the opened file holds: a chapter track is read through its stream, a Nero list
 * from the payload kept at open.
 */
#include "reader/mp4/mp4ff_chapters.h"

#include "reader/mp4/chapter_track.h"
#include "reader/mp4/mp4ff_file.h"
#include "reader/mp4/nero_chapters.h"

namespace mp4 {

ChapterList TrackChapters(mp4ff_t* f, int track, const ChapterLimits& limits)
{
    if (!f || track < 0 || size_t(track) >= f->tracks.size())
        return {};
    return ReadChapterTrack(f->tracks, f->tracks[size_t(track)], f->stream, limits);
}

ChapterList NeroChapters(const mp4ff_t* f, const ChapterLimits& limits)
{
    // An empty payload would otherwise come back present and damaged.
    if (!f || f->neroChapters.empty())
        return {};
    return ReadNeroChapters(f->neroChapters, limits);
}

} // namespace mp4
