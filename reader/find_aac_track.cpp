/*
 * Returns the first track whose decoder configuration FAAD2 can parse, or -1 when there is none.
 */
#include "reader/find_aac_track.h"

#include <neaacdec.h>

#include <cstdlib>

int32_t FindAacTrack(mp4ff_t* file)
{
    const int32_t tracks = mp4ff_total_tracks(file);
    for (int32_t track = 0; track < tracks; ++track) {
        unsigned char* config = nullptr;
        unsigned int size = 0;
        mp4ff_get_decoder_config(file, track, &config, &size);
        if (!config)
            continue;
        mp4AudioSpecificConfig asc{};
        const char parsed = NeAACDecAudioSpecificConfig(config, size, &asc);
        // The configuration is the caller's to free, and is released before either outcome is
        // acted on.
        std::free(config);
        if (parsed >= 0)
            return track;
    }
    return -1;
}
