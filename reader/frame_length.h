#pragma once
#include <neaacdec.h>

#include <cstdint>

// Samples per channel of one decoded frame: 1024 (960 with the short frame length), twice
// that when FAAD2 doubles the rate: for SBR, signalled or implicit (an AAC-LC stream at
// 24000 Hz or below, reported through forceUpSampling with the doubled frequency).
uint32_t DecodedFrameLength(const mp4AudioSpecificConfig& config);
