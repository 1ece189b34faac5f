#include "engine/mp4/movie.h"

#include "engine/mp4/box.h"
#include "engine/mp4/decoder_config.h"

namespace mp4 {

namespace {

// As many tracks as the classic reader keeps; the rest of a file claiming more is ignored.
constexpr size_t kMaxTracks = 1024;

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

Track ReadTrack(std::span<const uint8_t> trak, uint64_t fileLength)
{
    Track track;
    Box tkhd, mdia, mdhd, minf, stbl, stsd;
    if (FindBox(trak, FourCC("tkhd"), tkhd))
        track.id = ReadFieldAfterTimes(tkhd.payload);
    if (!FindBox(trak, FourCC("mdia"), mdia))
        return track;
    if (FindBox(mdia.payload, FourCC("mdhd"), mdhd))
        track.timeScale = ReadFieldAfterTimes(mdhd.payload);
    if (!FindBox(mdia.payload, FourCC("minf"), minf) || !FindBox(minf.payload, FourCC("stbl"), stbl))
        return track;
    if (!track.samples.Load(stbl.payload, fileLength)) {
        track.tableDamaged = true;
        return track;
    }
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
