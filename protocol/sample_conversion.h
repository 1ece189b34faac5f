#pragma once
#include <cstddef>
#include <cstdint>

// Decoder doubles (full scale +-1.0) to 32-bit samples (full scale +-2^31), rounding to
// nearest with ties to even and saturating. NaN gives 0, so a damaged frame that hands
// out NaN or infinities can never reach an undefined conversion.
void ConvertDoublesToSamples(const double* in, int32_t* out, size_t n);

void ApplySampleMask(int32_t* samples, size_t n, uint32_t mask);

// A 32-bit sample as the encoder takes it: 16-bit range, full scale +-32768. Rounding to
// float before the exact power-of-two scaling gives the same value as scaling first.
inline float SampleToFloat(int32_t sample)
{
    return static_cast<float>(sample) * (1.0f / 65536.0f);
}

// `frames` interleaved two-channel samples to one float array per channel.
void SplitToFloats(const int32_t* samples, size_t frames, float* left, float* right);

// `n` samples of one channel to floats.
void SamplesToFloats(const int32_t* samples, size_t n, float* out);
