/*
 * Checks the steps that carry decoded audio between number formats: doubles to 32-bit samples, the
 * mask that clears their low 16 bits, and samples to floats in 16-bit range. Single values are
 * compared with tables, and whole blocks must give the same results as their samples taken alone.
 * A last test turns a count of interleaved samples into seconds.
 */
#include "engine/conversion_task.h"
#include "protocol/sample_conversion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

constexpr double kLsb = 1.0 / 2147483648.0; // one step of a 32-bit sample

// One input with the sample expected before the mask and the bits expected after it.
struct DoubleCase {
    double value;
    int32_t sample;
    uint32_t masked;
};

TEST(SampleConversion, DoublesBecomeRoundedSaturatedSamplesThenTheMaskKeeps16Bits)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Full scale is 2^31 steps, so 1.0 is one step too large and saturates at 2147483647, while
    // -1.0 fits exactly. The mask clears bits rather than rounding toward zero: -2 becomes
    // 0xFFFF0000, which is -65536.
    const DoubleCase cases[] = {
        {1.0, 2147483647, 0x7FFF0000u},
        {-1.0, -2147483647 - 1, 0x80000000u},
        {0.5, 0x40000000, 0x40000000u},
        {0.0, 0, 0},
        {std::nan(""), 0, 0},
        {inf, 2147483647, 0x7FFF0000u},
        {-inf, -2147483647 - 1, 0x80000000u},
        {3.0, 2147483647, 0x7FFF0000u},
        {-3.0, -2147483647 - 1, 0x80000000u},
        // Ties go to the even neighbour.
        {0.5 * kLsb, 0, 0},
        {1.5 * kLsb, 2, 0},
        {2.5 * kLsb, 2, 0},
        {3.5 * kLsb, 4, 0},
        {-1.5 * kLsb, -2, 0xFFFF0000u},
        {-2.5 * kLsb, -2, 0xFFFF0000u},
        {0.6 * kLsb, 1, 0},
        {65536.0 * kLsb, 65536, 0x00010000u},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A start value that no case expects, so a result of 0 has to be written by the
        // conversion.
        int32_t sample = 12345;
        ConvertDoublesToSamples(&c.value, &sample, 1);
        EXPECT_EQ(sample, c.sample);
        ApplySampleMask(&sample, 1, g_sampleMask);
        EXPECT_EQ(static_cast<uint32_t>(sample), c.masked);
    }
    // The same values as one block, the way a decoded frame arrives: every case at every
    // position of a vector.
    for (size_t shift = 0; shift < 8; ++shift) {
        // The 17 cases follow 0 to 7 leading zeroes, giving blocks of 17 to 24 values, so every
        // remainder of a division by eight also occurs at the block's end.
        std::vector<double> block(shift, 0.0);
        for (const DoubleCase& c : cases)
            block.push_back(c.value);
        std::vector<int32_t> samples(block.size(), 12345);
        ConvertDoublesToSamples(block.data(), samples.data(), block.size());
        ApplySampleMask(samples.data(), samples.size(), g_sampleMask);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(static_cast<uint32_t>(samples[shift + i]), cases[i].masked) << cases[i].value << " at " << shift + i;
    }
}

// The float is the sample divided by 65536: 0x7FFF0000 gives 32767, and 0xFFFF0000, which is
// -65536, gives -1.
TEST(SampleConversion, SamplesBecomeFloatsInSixteenBitRange)
{
    const std::pair<uint32_t, float> cases[] = {
        {0x7FFF0000u, 32767.0f}, {0x80000000u, -32768.0f}, {0x7FC00000u, 32704.0f},
        {0x00010000u, 1.0f},     {0xFFFF0000u, -1.0f},     {0u, 0.0f},
    };
    for (const auto& [sample, expected] : cases)
        EXPECT_EQ(SampleToFloat(static_cast<int32_t>(sample)), expected) << std::hex << sample;
}

TEST(SampleConversion, BlocksSplitIntoChannelsAsEachSampleAlone)
{
    // Full 32-bit values too: the effects hand those on, and a float keeps 24 bits of them.
    std::vector<int32_t> interleaved;
    for (int32_t v : {0x7FFFFFFF, -0x7FFFFFFF - 1, 0x12345678, -0x12345679, 0x00018001, 3, -3, 0x7FFFFFC0, 0x01000001})
        interleaved.push_back(v);
    // Multiplies as unsigned because the product exceeds 32 bits for larger i, and signed overflow
    // would be undefined. With the nine values above this makes 32 samples, or 16 frames.
    for (int i = 0; i < 23; ++i)
        interleaved.push_back(static_cast<int32_t>(static_cast<uint32_t>(i) * 0x0ABCDEF1u));
    const size_t frames = interleaved.size() / 2;
    std::vector<float> left(frames), right(frames), mono(interleaved.size());
    SplitToFloats(interleaved.data(), frames, left.data(), right.data());
    SamplesToFloats(interleaved.data(), interleaved.size(), mono.data());
    for (size_t i = 0; i < frames; ++i) {
        // The division is exact in double, so the expected value is rounded just once, on its way
        // to float. The comparison allows no tolerance.
        EXPECT_EQ(left[i], static_cast<float>(interleaved[2 * i] / 65536.0)) << i;
        EXPECT_EQ(right[i], static_cast<float>(interleaved[2 * i + 1] / 65536.0)) << i;
    }
    for (size_t i = 0; i < interleaved.size(); ++i)
        EXPECT_EQ(mono[i], static_cast<float>(interleaved[i] / 65536.0)) << i;
}

TEST(ConversionTask, OutputSecondsCountsInterleavedSamples)
{
    // Samples of all channels are counted together, so seconds are samples / (channels * rate):
    // 88200 / (2 * 44100) = 1.
    CConversionTask task;
    const struct {
        uint32_t channels, rate;
        uint64_t samples;
        float seconds;
    } cases[] = {{2, 44100, 88200, 1.0f}, {1, 22050, 11025, 0.5f}, {2, 32000, 0, 0.0f}, {1, 8000, 80000, 10.0f}};
    for (const auto& c : cases) {
        task.m_channels = c.channels;
        task.m_rate = c.rate;
        EXPECT_EQ(task.OutputSeconds(c.samples), c.seconds) << c.channels << "x" << c.rate;
    }
}

} // namespace
