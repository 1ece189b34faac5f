#include "engine/encoder_config.h"

BE_CONFIG MakeEncoderConfig(uint32_t rate, uint32_t channels, uint32_t kbps, bool jointStereo)
{
    BE_CONFIG c{};
    c.dwConfig = BE_CONFIG_LAME;
    c.dwStructVersion = 1;
    c.dwStructSize = sizeof(BE_CONFIG);
    c.dwSampleRate = rate;
    c.dwReSampleRate = 0;
    if (channels == 1)
        c.nMode = BE_MP3_MODE_MONO;
    else
        c.nMode = jointStereo ? BE_MP3_MODE_JSTEREO : BE_MP3_MODE_STEREO;
    c.dwBitrate = kbps;
    c.nPreset = -1;
    c.dwMpegVersion = 1;
    c.bWriteVBRHeader = 1;
    c.bEnableVBR = 0;
    c.bNoRes = 1;
    // Quality 9 in the low byte, its complement in the high byte: the library's proof
    // that the value is meant.
    c.nQuality = 0xF609;
    return c;
}
