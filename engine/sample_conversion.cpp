#include "engine/sample_conversion.h"

#include <cmath>
#include <limits>

namespace {

int32_t DoubleToSample(double value)
{
    if (std::isnan(value))
        return 0;
    // Scaling by a power of two is exact in double, so double gives the same result as
    // extended precision at a fraction of the cost.
    const double x = value * 2147483648.0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    // The default rounding mode rounds ties to even.
    return static_cast<int32_t>(std::lrint(x));
}

} // namespace

void ConvertDoublesToSamples(const double* in, int32_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = DoubleToSample(in[i]);
}

void ApplySampleMask(int32_t* samples, size_t n, uint32_t mask)
{
    for (size_t i = 0; i < n; ++i)
        samples[i] = static_cast<int32_t>(static_cast<uint32_t>(samples[i]) & mask);
}

float SampleToFloat(int32_t sample)
{
    return static_cast<float>(sample * (1.0 / 65536.0));
}
