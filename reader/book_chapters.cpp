#include "reader/book_chapters.h"

#include "reader/mp4/mp4ff_chapters.h"
#include "reader/chapter_mending.h"
#include "reader/frame_trimmer.h"

#include <algorithm>

namespace {

// The chapter track wins: the audio track names it itself, and it times its chapters in a
// time scale of its own. The Nero list stands in when there is no chapter track, when it
// holds no chapter, or when it is damaged and the Nero list is not.
const mp4::ChapterList& ChooseList(const mp4::ChapterList& track, const mp4::ChapterList& nero)
{
    const bool trackUsable = track.present && !track.entries.empty();
    const bool neroBetter = nero.present && !nero.damaged && track.damaged;
    return !trackUsable || neroBetter ? nero : track;
}

// The frames the conversion keeps, as the sample table gives them: the probe's length can
// be up to a frame longer, and a chapter starting in that frame would hold nothing.
uint64_t KeptFrames(mp4ff_t* file, int32_t track, uint32_t frameLength, uint32_t rate)
{
    const int32_t units = mp4ff_num_samples(file, track);
    const FrameTrimmer trimmer(frameLength, mp4ff_time_scale(file, track), rate, units);
    uint64_t frames = 0;
    for (int32_t unit = 0; unit < units; ++unit)
        frames += trimmer.Nominal(unit, mp4ff_get_sample_duration(file, track, unit));
    return frames;
}

} // namespace

void ReadBookChapters(mp4ff_t* file, int32_t track, uint32_t frameLength, reader::ProbeRecord& probe)
{
    const mp4::ChapterLimits limits = reader::ChapterReadLimits();
    const mp4::ChapterList fromTrack = mp4::TrackChapters(file, track, limits);
    const mp4::ChapterList fromNero = mp4::NeroChapters(file, limits);
    const mp4::ChapterList& list = ChooseList(fromTrack, fromNero);
    reader::ChapterTimeline timeline;
    timeline.rate = probe.sampleRate;
    timeline.timeScale = mp4ff_time_scale(file, track);
    timeline.mediaStart = mp4ff_media_start(file, track);
    // The conversion keeps the decoder's output from the second access unit on.
    timeline.firstKept = std::max(mp4ff_get_sample_duration(file, track, 0), 0);
    timeline.frames = reader::ProbeFrames(probe);
    if (!list.entries.empty())
        timeline.frames = std::min(timeline.frames, KeptFrames(file, track, frameLength, probe.sampleRate));
    reader::MendChapters(list, timeline, probe);
}
