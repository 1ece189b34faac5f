#include "protocol/sample_conversion.h"

#include <bit>

// The loops below are written without branches or library calls so that the compiler
// turns each into vector instructions (see the options of this file in CMakeLists.txt).

void ConvertDoublesToSamples(const double* __restrict in, int32_t* __restrict out, size_t n)
{
    // Adding 1.5 * 2^52 leaves the value rounded to an integer (ties to even, the default
    // rounding mode) in the low bits of the sum; exact for every clamped value.
    constexpr double kRoundingBias = 6755399441055744.0;
    for (size_t i = 0; i < n; ++i) {
        // Scaling by a power of two is exact.
        double x = in[i] * 2147483648.0;
        x = x > 2147483647.0 ? 2147483647.0 : x;
        x = x < -2147483648.0 ? -2147483648.0 : x;
        x = x == x ? x : 0.0;
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(x + kRoundingBias)));
    }
}

void ApplySampleMask(int32_t* samples, size_t n, uint32_t mask)
{
    for (size_t i = 0; i < n; ++i)
        samples[i] = static_cast<int32_t>(static_cast<uint32_t>(samples[i]) & mask);
}

void SplitToFloats(const int32_t* __restrict samples, size_t frames, float* __restrict left,
                   float* __restrict right)
{
    for (size_t i = 0; i < frames; ++i) {
        left[i] = SampleToFloat(samples[2 * i]);
        right[i] = SampleToFloat(samples[2 * i + 1]);
    }
}

void SamplesToFloats(const int32_t* __restrict samples, size_t n, float* __restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = SampleToFloat(samples[i]);
}
