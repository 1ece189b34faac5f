#pragma once
// Our MP4 container reader, with the call shape of the classic mp4ff reader. Every
// buffer it hands out belongs to the caller, who releases it with free().
#include <cstdint>

extern "C" {

struct mp4ff_callback_t {
    // Reads up to length bytes; returns the count read.
    uint32_t (*read)(void* user_data, void* buffer, uint32_t length);
    uint32_t (*write)(void* user_data, void* buffer, uint32_t length); // unused
    // Positions at an absolute byte offset; returns 0 on success.
    uint32_t (*seek)(void* user_data, uint64_t position);
    uint32_t (*truncate)(void* user_data); // unused
    void* user_data;
};

struct mp4ff_t;

// Null when the file is not an MP4 container this reader understands.
mp4ff_t* mp4ff_open_read(mp4ff_callback_t* f);

// Why an open failed (not in the classic reader).
enum : int32_t { MP4FF_OPENED = 0, MP4FF_NOT_MP4 = 1, MP4FF_TOO_LARGE = 2 };
// The largest box payload (moov, moof) read into memory; a larger moov fails the open
// with MP4FF_TOO_LARGE, a larger moof ends the fragments before it.
inline constexpr uint64_t kMp4LargestBox = uint64_t(256) << 20;

// mp4ff_open_read that also says why it failed, in *status (may be null).
mp4ff_t* mp4ff_open_read_status(mp4ff_callback_t* f, int32_t* status);

// 1 when the track has a sample table that cannot be read (not in the classic reader).
int32_t mp4ff_sample_table_damaged(const mp4ff_t* f, int track);
void mp4ff_close(mp4ff_t* f);

int32_t mp4ff_total_tracks(const mp4ff_t* f);

// The track's decoder configuration (the AudioSpecificConfig of its esds), or
// *ppBuf = nullptr and *pBufSize = 0 when it has none. Returns 0, or 1 on failure.
int32_t mp4ff_get_decoder_config(const mp4ff_t* f, int track, unsigned char** ppBuf,
                                 unsigned int* pBufSize);

uint32_t mp4ff_time_scale(const mp4ff_t* f, int track);

// Where the presentation starts in the track's media, in its time scale units: the media
// time of the first edit that is not empty, 0 without an edit list (not in the classic
// reader).
int64_t mp4ff_media_start(const mp4ff_t* f, int track);
int32_t mp4ff_num_samples(const mp4ff_t* f, int track);

// Duration of one sample in timescale units, or -1 when the sample does not exist.
int32_t mp4ff_get_sample_duration(const mp4ff_t* f, int track, int sample);

// The bytes of one sample (access unit). Returns the byte count, 0 on failure.
int32_t mp4ff_read_sample(mp4ff_t* f, int track, int sample, unsigned char** audio_buffer,
                          unsigned int* bytes);
}
