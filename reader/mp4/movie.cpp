#include "reader/mp4/movie.h"

#include "reader/mp4/box.h"
#include "reader/mp4/decoder_config.h"

namespace mp4 {

namespace {

// As many tracks as the classic reader keeps; the rest of a file claiming more is ignored.
constexpr size_t kMaxTracks = 1024;
// A track names one chapter track; a few more are kept in case the first is unusable.
constexpr size_t kMaxChapterTracks = 8;
// Empty edits (a delay before the media starts) come first, if at all.
constexpr uint32_t kMaxEditsScanned = 16;

// The first field after the version, flags and creation and modification times of a
// tkhd or mdhd payload: the track id or the time scale; 0 when the box is too short.
uint32_t ReadFieldAfterTimes(std::span<const uint8_t> fullBox)
{
    ByteReader reader(fullBox);
    const uint8_t version = reader.U8();
    reader.Skip(3); // flags
    reader.Skip(version == 1 ? 16 : 8); // creation and modification times
    const uint32_t field = reader.U32();
    return reader.ok() ? field : 0;
}

// The media time of the first edit of an edts payload that is not empty (-1), or 0.
int64_t ReadMediaStart(std::span<const uint8_t> edts)
{
    Box elst;
    if (!FindBox(edts, FourCC("elst"), elst))
        return 0;
    ByteReader reader(elst.payload);
    const uint8_t version = reader.U8();
    reader.Skip(3); // flags
    const uint32_t count = reader.U32();
    for (uint32_t i = 0; i < count && i < kMaxEditsScanned; ++i) {
        reader.Skip(version == 1 ? 8 : 4); // segment duration
        const auto mediaTime = version == 1 ? static_cast<int64_t>(reader.U64()) : int64_t(int32_t(reader.U32()));
        reader.Skip(4); // media rate
        if (!reader.ok())
            return 0;
        if (mediaTime >= 0)
            return mediaTime;
    }
    return 0;
}

std::vector<uint32_t> ReadChapterTracks(std::span<const uint8_t> tref)
{
    std::vector<uint32_t> ids;
    Box chap;
    if (!FindBox(tref, FourCC("chap"), chap))
        return ids;
    ByteReader reader(chap.payload);
    while (reader.remaining() >= 4 && ids.size() < kMaxChapterTracks)
        ids.push_back(reader.U32());
    return ids;
}

uint32_t ReadHandler(std::span<const uint8_t> hdlr)
{
    ByteReader reader(hdlr);
    reader.Skip(8); // version, flags, pre-defined
    const uint32_t handler = reader.U32();
    return reader.ok() ? handler : 0;
}

Track ReadTrack(std::span<const uint8_t> trak, uint64_t fileLength)
{
    Track track;
    Box tkhd, edts, tref, mdia, mdhd, hdlr, minf, stbl, stsd;
    if (FindBox(trak, FourCC("tkhd"), tkhd))
        track.id = ReadFieldAfterTimes(tkhd.payload);
    if (FindBox(trak, FourCC("edts"), edts))
        track.mediaStart = ReadMediaStart(edts.payload);
    if (FindBox(trak, FourCC("tref"), tref))
        track.chapterTracks = ReadChapterTracks(tref.payload);
    if (!FindBox(trak, FourCC("mdia"), mdia))
        return track;
    if (FindBox(mdia.payload, FourCC("mdhd"), mdhd))
        track.timeScale = ReadFieldAfterTimes(mdhd.payload);
    if (FindBox(mdia.payload, FourCC("hdlr"), hdlr))
        track.handler = ReadHandler(hdlr.payload);
    if (!FindBox(mdia.payload, FourCC("minf"), minf) || !FindBox(minf.payload, FourCC("stbl"), stbl))
        return track;
    // A text track is never decoded; what its tables do describe still names chapters.
    const bool text = track.handler == FourCC("text");
    if (!track.samples.Load(stbl.payload, fileLength, text ? TableTrust::kCutToContents : TableTrust::kWhole)) {
        track.tableDamaged = true;
        return track;
    }
    track.tableCut = track.samples.cut();
    if (FindBox(stbl.payload, FourCC("stsd"), stsd))
        track.decoderConfig = ReadDecoderConfig(stsd.payload);
    return track;
}

// Applies each trex entry to the track with its id; an entry for no track is ignored.
void ReadTrackExtends(std::span<const uint8_t> mvex, std::vector<Track>& tracks)
{
    BoxWalker walker(mvex);
    Box trex;
    while (walker.Next(trex)) {
        if (trex.type != FourCC("trex"))
            continue;
        ByteReader reader(trex.payload);
        reader.Skip(4); // version, flags
        const uint32_t id = reader.U32();
        reader.Skip(4); // sample description index
        SampleDefaults defaults;
        defaults.duration = reader.U32();
        defaults.size = reader.U32();
        if (!reader.ok())
            continue;
        for (Track& track : tracks) {
            if (track.id == id)
                track.defaults = defaults;
        }
    }
}

} // namespace

Movie ReadMovie(std::span<const uint8_t> moov, uint64_t fileLength)
{
    Movie movie;
    BoxWalker walker(moov);
    Box box, mvex, chpl;
    while (walker.Next(box)) {
        if (box.type == FourCC("mvex")) {
            movie.fragmented = true;
            mvex = box;
        }
        if (box.type == FourCC("udta") && movie.neroChapters.empty() && FindBox(box.payload, FourCC("chpl"), chpl))
            movie.neroChapters.assign(chpl.payload.begin(), chpl.payload.end());
        if (box.type == FourCC("trak") && movie.tracks.size() < kMaxTracks)
            movie.tracks.push_back(ReadTrack(box.payload, fileLength));
    }
    if (movie.fragmented)
        ReadTrackExtends(mvex.payload, movie.tracks);
    return movie;
}

uint32_t SampleCount(const Track& track)
{
    return track.samples.count() + track.fragments.count();
}

int32_t SampleDuration(const Track& track, uint32_t sample)
{
    const uint32_t inMoov = track.samples.count();
    return sample < inMoov ? track.samples.Duration(sample) : track.fragments.Duration(sample - inMoov);
}

bool LocateSample(const Track& track, uint32_t sample, SampleLocation& where)
{
    const uint32_t inMoov = track.samples.count();
    return sample < inMoov ? track.samples.Locate(sample, where) : track.fragments.Locate(sample - inMoov, where);
}

} // namespace mp4
