#pragma once
#include "lame_enc/blade_enc.h"

#include <string>

// Left a 440 Hz sine at half scale, right a 660 Hz sine at quarter scale, so a lost,
// swapped or wrongly scaled channel shows in the decoded peaks.
constexpr double kLeftPeak = 16384.0;
constexpr double kRightPeak = 8192.0;

struct EncodedStream {
    BE_ERR error = BE_ERR_SUCCESSFUL;  // the first failing call's code
    HBE_STREAM handle = 0;
    uint32_t samplesPerChunk = 0;
    uint32_t outputBufferSize = 0;
    long samplesPerChannel = 0;        // fed to the encoder
};

// Encodes the tone into path the way the encoder stage does: whole chunks, a shorter last
// one, an empty one, then the flush. With close set the stream is closed as well; the tag
// is left to the caller.
EncodedStream EncodeTone(BE_CONFIG config, const std::string& path, double seconds, bool close = true);
