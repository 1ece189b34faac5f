#pragma once
#include <array>
#include <cstdint>
#include <span>

// Layer III bitrates in kbit/s that the encoder library takes at an output rate: MPEG-1
// (32000 Hz and up) has no 8 to 24, MPEG-2 (16000 to 24000 Hz) stops at 160, and LAME
// allows no more than 64 at the MPEG-2.5 rates (8000 to 12000 Hz).
inline constexpr std::array<uint32_t, 14> kMpeg1Bitrates = {32,  40,  48,  56,  64,  80,  96,
                                                            112, 128, 160, 192, 224, 256, 320};
inline constexpr std::array<uint32_t, 14> kMpeg2Bitrates = {8,  16, 24, 32,  40,  48,  56,
                                                            64, 80, 96, 112, 128, 144, 160};

inline std::span<const uint32_t> LayerIIIBitrates(uint32_t rate)
{
    if (rate >= 32000)
        return kMpeg1Bitrates;
    if (rate >= 16000)
        return kMpeg2Bitrates;
    return std::span<const uint32_t>(kMpeg2Bitrates).first(8);
}
