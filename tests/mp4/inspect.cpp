/*
 * Opens a byte string through the reader's callbacks, asks every track for its config, durations
 * and samples, and boils the answers down to one comparable Inspection. Later tracks are walked in
 * full too, though the result's config and counts come from track 0.
 */
#include "inspect.h"

#include "reader/mp4/memory_stream.h"

#include <cstdlib>

std::ostream& operator<<(std::ostream& out, const Inspection& i)
{
    return out << "{opened " << i.opened << ", tracks " << i.tracks << ", config " << i.config
               << ", samples " << i.samples << ", readable " << i.readable << "}";
}

Inspection Inspect(const std::string& bytes, uint32_t largestRead)
{
    mp4::MemoryStream stream{{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}};
    stream.largestRead = largestRead;
    mp4ff_callback_t callbacks = stream.Callbacks();
    mp4ff_t* file = mp4ff_open_read(&callbacks);
    Inspection result;
    // For a refused file the pointer is null and still goes to the calls below; with a track count
    // of 0 the result keeps its defaults.
    result.opened = file != nullptr;
    result.tracks = mp4ff_total_tracks(file);
    for (int track = 0; track < result.tracks; ++track) {
        unsigned char* config = nullptr;
        unsigned int size = 0;
        mp4ff_get_decoder_config(file, track, &config, &size);
        const bool hasConfig = config != nullptr;
        std::free(config);
        const int samples = mp4ff_num_samples(file, track);
        int readable = 0;
        for (int sample = 0; sample < samples; ++sample) {
            mp4ff_get_sample_duration(file, track, sample);
            unsigned char* data = nullptr;
            unsigned int length = 0;
            // Adds 1 only for a positive return, so a sample of zero bytes counts as not readable.
            readable += mp4ff_read_sample(file, track, sample, &data, &length) > 0;
            std::free(data);
        }
        if (track == 0) {
            result.config = hasConfig;
            result.samples = samples;
            result.readable = readable;
        }
    }
    mp4ff_close(file);
    return result;
}
