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

Track ReadTrack(std::span<const uint8_t> trak, uint64_t fileLength)
{
    Track track;
    Box mdia, mdhd, minf, stbl, stsd;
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

} // namespace

std::optional<std::vector<Track>> ReadMovie(std::span<const uint8_t> moov, uint64_t fileLength)
{
    std::vector<Track> tracks;
    BoxWalker walker(moov);
    Box box;
    while (walker.Next(box)) {
        if (box.type == FourCC("mvex"))
            return std::nullopt;
        if (box.type == FourCC("trak") && tracks.size() < kMaxTracks)
            tracks.push_back(ReadTrack(box.payload, fileLength));
    }
    return tracks;
}

} // namespace mp4
