#pragma once
#include <cstddef>
#include <cstdint>

// What an AudioSpecificConfig says itself, before FAAD2 adjusts it: FAAD2 reports a
// one-channel configuration as two channels, because parametric stereo may hide in it.
struct AacChannelConfig {
    bool valid = false;
    uint32_t objectType = 0;           // audio object type (29: parametric stereo, signalled)
    uint32_t channelConfiguration = 0; // as written: 1 mono, 2 stereo, 0 a program config
};

AacChannelConfig ReadAacChannelConfig(const unsigned char* config, size_t size);

// A one-channel stream is mono unless it carries parametric stereo: signalled in the
// configuration (object type 29), or found by the decoder in the stream itself
// (HE-AAC v2 signals it implicitly), in which case the stereo is real.
bool IsPlainMono(const AacChannelConfig& config, bool decoderFoundParametricStereo);
