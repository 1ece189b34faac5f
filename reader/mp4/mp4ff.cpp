#include "reader/mp4/mp4ff.h"

#include "reader/mp4/box.h"
#include "reader/mp4/callback_stream.h"
#include "reader/mp4/fragment.h"
#include "reader/mp4/movie.h"
#include "reader/mp4/mp4ff_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// Calls visit(offset, header) for each top-level box from offset on, until visit returns
// false or a header does not fit in what is left of the file. Returns the offset where
// the walk stopped.
template <typename Visit>
uint64_t WalkTopLevel(mp4::CallbackStream& stream, uint64_t length, uint64_t offset, Visit visit)
{
    while (offset < length) {
        uint8_t bytes[16];
        const size_t got = stream.ReadAt(offset, bytes, std::min<uint64_t>(sizeof bytes, length - offset));
        mp4::ByteReader reader({bytes, got});
        mp4::BoxHeader header;
        if (!mp4::DecodeBoxHeader(reader, length - offset, header) || !visit(offset, header))
            break;
        offset += header.size;
    }
    return offset;
}

// The box lies wholly inside the file, so the buffer never exceeds the file's length;
// a sparse file can still claim gigabytes, so no payload beyond kMp4LargestBox is read.
bool ReadPayload(mp4::CallbackStream& stream, uint64_t offset, const mp4::BoxHeader& header,
                 std::vector<uint8_t>& payload)
{
    if (header.size - header.headerSize > kMp4LargestBox)
        return false;
    payload.resize(header.size - header.headerSize);
    return stream.ReadExactly(offset + header.headerSize, payload.data(), payload.size());
}

// Reads the payload of the first moov; returns the offset just past it, or 0 when there
// is no readable moov (`tooLarge` set when it exceeds kMp4LargestBox).
uint64_t ReadMoov(mp4::CallbackStream& stream, uint64_t length, std::vector<uint8_t>& payload, bool& tooLarge)
{
    uint64_t end = 0;
    WalkTopLevel(stream, length, 0, [&](uint64_t offset, const mp4::BoxHeader& header) {
        if (header.type != mp4::FourCC("moov"))
            return true;
        tooLarge = header.size - header.headerSize > kMp4LargestBox;
        if (ReadPayload(stream, offset, header, payload))
            end = offset + header.size;
        return false;
    });
    return end;
}

// Adds the samples of every moof after the moov, in file order. A moof that cannot be
// read ends the walk: the samples before it stay readable.
void ReadFragments(mp4::CallbackStream& stream, uint64_t length, uint64_t from, std::vector<mp4::Track>& tracks)
{
    std::vector<uint8_t> moof;
    WalkTopLevel(stream, length, from, [&](uint64_t offset, const mp4::BoxHeader& header) {
        if (header.type != mp4::FourCC("moof"))
            return true;
        if (!ReadPayload(stream, offset, header, moof))
            return false;
        mp4::ReadFragment(moof, offset, length, tracks);
        return true;
    });
}

const mp4::Track* TrackAt(const mp4ff_t* f, int track)
{
    if (!f || track < 0 || size_t(track) >= f->tracks.size())
        return nullptr;
    return &f->tracks[size_t(track)];
}

} // namespace

extern "C" {

mp4ff_t* mp4ff_open_read(mp4ff_callback_t* f)
{
    return mp4ff_open_read_status(f, nullptr);
}

mp4ff_t* mp4ff_open_read_status(mp4ff_callback_t* f, int32_t* status)
{
    int32_t ignored = 0;
    int32_t& why = status ? *status : ignored;
    why = MP4FF_NOT_MP4;
    if (!f || !f->read || !f->seek)
        return nullptr;
    try {
        auto file = std::make_unique<mp4ff_t>(*f);
        const uint64_t length = file->stream.FindLength();
        std::vector<uint8_t> moov;
        bool tooLarge = false;
        const uint64_t moovEnd = ReadMoov(file->stream, length, moov, tooLarge);
        if (moovEnd == 0) {
            if (tooLarge)
                why = MP4FF_TOO_LARGE;
            return nullptr;
        }
        mp4::Movie movie = mp4::ReadMovie(moov, length);
        if (movie.fragmented)
            ReadFragments(file->stream, length, moovEnd, movie.tracks);
        file->tracks = std::move(movie.tracks);
        file->neroChapters = std::move(movie.neroChapters);
        why = MP4FF_OPENED;
        return file.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void mp4ff_close(mp4ff_t* f)
{
    delete f;
}

int32_t mp4ff_sample_table_damaged(const mp4ff_t* f, int track)
{
    const mp4::Track* t = TrackAt(f, track);
    return t && t->tableDamaged ? 1 : 0;
}

int32_t mp4ff_total_tracks(const mp4ff_t* f)
{
    return f ? static_cast<int32_t>(f->tracks.size()) : 0;
}

int32_t mp4ff_get_decoder_config(const mp4ff_t* f, int track, unsigned char** ppBuf,
                                 unsigned int* pBufSize)
{
    if (!ppBuf || !pBufSize)
        return 1;
    *ppBuf = nullptr;
    *pBufSize = 0;
    const mp4::Track* t = TrackAt(f, track);
    if (!t)
        return 1;
    const std::vector<uint8_t>& config = t->decoderConfig;
    if (config.empty())
        return 0;
    auto* copy = static_cast<unsigned char*>(std::malloc(config.size()));
    if (!copy)
        return 1;
    std::memcpy(copy, config.data(), config.size());
    *ppBuf = copy;
    *pBufSize = static_cast<unsigned int>(config.size());
    return 0;
}

int64_t mp4ff_media_start(const mp4ff_t* f, int track)
{
    const mp4::Track* t = TrackAt(f, track);
    return t ? t->mediaStart : 0;
}

uint32_t mp4ff_time_scale(const mp4ff_t* f, int track)
{
    const mp4::Track* t = TrackAt(f, track);
    return t ? t->timeScale : 0;
}

int32_t mp4ff_num_samples(const mp4ff_t* f, int track)
{
    const mp4::Track* t = TrackAt(f, track);
    return t ? static_cast<int32_t>(mp4::SampleCount(*t)) : 0;
}

int32_t mp4ff_get_sample_duration(const mp4ff_t* f, int track, int sample)
{
    const mp4::Track* t = TrackAt(f, track);
    return t && sample >= 0 ? mp4::SampleDuration(*t, uint32_t(sample)) : -1;
}

int32_t mp4ff_read_sample(mp4ff_t* f, int track, int sample, unsigned char** audio_buffer,
                          unsigned int* bytes)
{
    if (!audio_buffer || !bytes)
        return 0;
    *audio_buffer = nullptr;
    *bytes = 0;
    const mp4::Track* t = TrackAt(f, track);
    mp4::SampleLocation where;
    if (!t || sample < 0 || !mp4::LocateSample(*t, uint32_t(sample), where) || where.size == 0 ||
        where.size > uint32_t(std::numeric_limits<int32_t>::max()))
        return 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(where.size));
    if (!buffer)
        return 0;
    if (!f->stream.ReadExactly(where.offset, buffer, where.size)) {
        std::free(buffer);
        return 0;
    }
    *audio_buffer = buffer;
    *bytes = where.size;
    return static_cast<int32_t>(where.size);
}

} // extern "C"
