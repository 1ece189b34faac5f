#include "engine/mp4/movie.h"

#include "engine/mp4/box.h"
#include "engine/mp4/decoder_config.h"

namespace mp4 {

namespace {

// As many tracks as the classic reader keeps; the rest of a file claiming more is ignored.
constexpr size_t kMaxTracks = 1024;

uint32_t ReadTimeScale(std::span<const uint8_t> mdhd)
{
    ByteReader reader(mdhd);
    const uint8_t version = reader.U8();
    reader.Skip(3); // flags
    reader.Skip(version == 1 ? 16 : 8); // creation and modification times
    const uint32_t timeScale = reader.U32();
    return reader.ok() ? timeScale : 0;
}

uint32_t ReadTrackId(std::span<const uint8_t> tkhd)
{
    ByteReader reader(tkhd);
    const uint8_t version = reader.U8();
    reader.Skip(3); // flags
    reader.Skip(version == 1 ? 16 : 8); // creation and modification times
    const uint32_t id = reader.U32();
    return reader.ok() ? id : 0;
}

Track ReadTrack(std::span<const uint8_t> trak, uint64_t fileLength)
{
    Track track;
    Box tkhd, mdia, mdhd, minf, stbl, stsd;
    if (FindBox(trak, FourCC("tkhd"), tkhd))
        track.id = ReadTrackId(tkhd.payload);
    if (!FindBox(trak, FourCC("mdia"), mdia))
        return track;
    if (FindBox(mdia.payload, FourCC("mdhd"), mdhd))
        track.timeScale = ReadTimeScale(mdhd.payload);
    if (!FindBox(mdia.payload, FourCC("minf"), minf) || !FindBox(minf.payload, FourCC("stbl"), stbl) ||
        !track.samples.Load(stbl.payload, fileLength))
        return track;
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
    Box box, mvex;
    while (walker.Next(box)) {
        if (box.type == FourCC("mvex")) {
            movie.fragmented = true;
            mvex = box;
        }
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
