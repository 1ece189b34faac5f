/*
 * Builds the chapter list from the samples of a track that the audio track names. ReadChapterTrack
 * picks that track, then locates each sample, reads its title through the stream and sums
 * durations into start times. Damage marks the list or ends it, but chapters already read are
 * kept.
 */
#include "reader/mp4/chapter_track.h"

#include <algorithm>

namespace mp4 {

namespace {

constexpr size_t kTitleLengthBytes = 2;

const Track* FindChapterTrack(const std::vector<Track>& tracks, const Track& audio)
{
    for (uint32_t id : audio.chapterTracks) {
        const auto named = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) {
            // An audio track that names itself is passed over, and the next id is tried.
            return t.id == id && &t != &audio && !t.tableDamaged && t.timeScale != 0;
        });
        if (named != tracks.end())
            return &*named;
    }
    return nullptr;
}

// The title of one sample, at most `limit` bytes of it; false when the sample cannot be
// read at all. `damaged` is set when its length claims more than the sample holds.
bool ReadTitle(CallbackStream& stream, const SampleLocation& where, size_t limit, std::string& title, bool& damaged)
{
    // Too short for a length field: the chapter stays, with an empty title and no damage mark.
    if (where.size < kTitleLengthBytes)
        return true;
    uint8_t length[kTitleLengthBytes];
    if (!stream.ReadExactly(where.offset, length, sizeof length))
        return false;
    const size_t claimed = size_t(length[0]) << 8 | length[1];
    const size_t held = where.size - kTitleLengthBytes;
    damaged = claimed > held;
    // With 10 bytes claimed, 6 held and a limit of 4, the title gets 4; only the claim beyond 6
    // counts as damage.
    title.resize(std::min({claimed, held, limit}));
    return stream.ReadExactly(where.offset + kTitleLengthBytes, reinterpret_cast<uint8_t*>(title.data()), title.size());
}

} // namespace

ChapterList ReadChapterTrack(const std::vector<Track>& tracks, const Track& audio, CallbackStream& stream,
                             const ChapterLimits& limits)
{
    ChapterList list;
    list.present = !audio.chapterTracks.empty();
    const Track* text = FindChapterTrack(tracks, audio);
    if (!text) {
        list.damaged = list.present;
        return list;
    }
    list.timeScale = text->timeScale;
    list.damaged = text->tableCut;
    const uint32_t count = text->samples.count();
    uint64_t time = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Tested before the sample is read, so a track with exactly limits.entries samples is not
        // marked truncated.
        if (list.entries.size() == limits.entries) {
            list.truncated = true;
            break;
        }
        SampleLocation where;
        ChapterEntry entry;
        bool titleDamaged = false;
        if (!text->samples.Locate(i, where) || !ReadTitle(stream, where, limits.titleBytes, entry.title, titleDamaged)) {
            list.damaged = true;
            break;
        }
        list.damaged = list.damaged || titleDamaged;
        entry.time = time;
        list.entries.push_back(std::move(entry));
        // Durations of 5 and 7 put three chapters at 0, 5 and 12.
        time += static_cast<uint64_t>(text->samples.Duration(i));
    }
    return list;
}

} // namespace mp4
