// The MP4 reader on arbitrary bytes, walked as the media probe and the source stage
// walk it: the track choice with FAAD2's parse of each decoder configuration, then
// every sample's duration and bytes on every track.
#include "reader/mp4/memory_stream.h"
#include "reader/find_aac_track.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mp4::MemoryStream stream{{data, size}};
    mp4ff_callback_t callbacks = stream.Callbacks();
    mp4ff_t* file = mp4ff_open_read(&callbacks);
    if (!file)
        return 0;
    FindAacTrack(file);
    for (int track = 0; track < mp4ff_total_tracks(file); ++track) {
        mp4ff_time_scale(file, track);
        const int32_t samples = mp4ff_num_samples(file, track);
        for (int32_t sample = 0; sample < samples; ++sample) {
            mp4ff_get_sample_duration(file, track, sample);
            unsigned char* bytes = nullptr;
            unsigned int length = 0;
            mp4ff_read_sample(file, track, sample, &bytes, &length);
            std::free(bytes);
        }
    }
    mp4ff_close(file);
    return 0;
}
