#pragma once
// The decoder configuration of an MPEG-4 audio sample entry.
#include <cstdint>
#include <span>
#include <vector>

namespace mp4 {

// The DecoderSpecificInfo bytes (the AudioSpecificConfig for AAC) of the first sample
// entry of an stsd payload when that entry is 'mp4a'; empty when there is none or the
// entry is malformed.
std::vector<uint8_t> ReadDecoderConfig(std::span<const uint8_t> stsd);

} // namespace mp4
