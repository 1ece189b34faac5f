#pragma once
#include "lame_enc/blade_enc.h"

#include <cstdint>

// The encoder's configuration record: constant-bitrate MPEG-1 Layer III at the given
// rate, mono for one channel and stereo otherwise (joint stereo when asked), no bit
// reservoir, an Info header.
BE_CONFIG MakeEncoderConfig(uint32_t rate, uint32_t channels, uint32_t kbps, bool jointStereo = false);
