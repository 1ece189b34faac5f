#pragma once
// The tracks of a movie box (moov).
#include "engine/mp4/sample_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mp4 {

struct Track {
    uint32_t timeScale = 0;
    // Empty for a track that is not MPEG-4 audio, or whose sample tables are unusable:
    // a track that cannot be read must not be picked for decoding.
    std::vector<uint8_t> decoderConfig;
    SampleTable samples;
};

// Every trak of the moov payload in order, each kept (so indices match the file's) even
// when it is malformed. Nothing for a fragmented movie (one with an mvex box): its
// samples live in movie fragments, which this reader does not follow.
std::optional<std::vector<Track>> ReadMovie(std::span<const uint8_t> moov, uint64_t fileLength);

} // namespace mp4
