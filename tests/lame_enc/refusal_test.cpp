/*
 * Checks that initStream refuses bad configurations with the right code and hands out no stream.
 * Each case starts from a 44100 Hz, 128 kbit/s stereo configuration and spoils it through a small
 * function, so the refusal can be traced to that change. A separate test covers null arguments.
 */
#include "lame_api.h"

#include <gtest/gtest.h>

namespace {

struct Refusal {
    const char* name;
    // A plain function pointer, so the lambdas given for it must not capture anything.
    void (*spoil)(BE_CONFIG&);
    BE_ERR expected;
};

class RefusedConfig : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedConfig, GivesTheCodeAndNoStream)
{
    ASSERT_TRUE(Lame().Complete() && Lame().writeInfoTag);
    BE_CONFIG config = MakeEncoderConfig(44100, 2, 128);
    GetParam().spoil(config);
    // All three outputs start at 1, so the zeros expected below prove that a refused call clears
    // them and does not just leave them alone.
    uint32_t samples = 1, bufferSize = 1;
    HBE_STREAM stream = 1;
    EXPECT_EQ(Lame().initStream(&config, &samples, &bufferSize, &stream), GetParam().expected);
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(samples, 0u);
    EXPECT_EQ(bufferSize, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RefusedConfig,
    ::testing::Values(
        Refusal{"StructSizeTooSmall", [](BE_CONFIG& c) { c.dwStructSize = 330; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        Refusal{"NotTheLameKind", [](BE_CONFIG& c) { c.dwConfig = 0; }, BE_ERR_INVALID_FORMAT},
        Refusal{"RateNotAnMpegRate", [](BE_CONFIG& c) { c.dwSampleRate = 44000; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        Refusal{"ResampleRateNotAnMpegRate", [](BE_CONFIG& c) { c.dwReSampleRate = 96000; },
                BE_ERR_INVALID_FORMAT_PARAMETERS},
        Refusal{"BitrateNotInTheTable", [](BE_CONFIG& c) { c.dwBitrate = 130; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        Refusal{"Mpeg2BitrateAtAnMpeg1Rate", [](BE_CONFIG& c) { c.dwBitrate = 8; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        Refusal{"Mpeg1BitrateAtAnMpeg2Rate",
                [](BE_CONFIG& c) {
                    // Both fields change because 320 kbit/s is a valid MPEG-1 bitrate at the
                    // original 44100 Hz; MPEG-2 Layer III stops at 160.
                    c.dwSampleRate = 22050;
                    c.dwBitrate = 320;
                },
                BE_ERR_INVALID_FORMAT_PARAMETERS},
        Refusal{"UnknownMode", [](BE_CONFIG& c) { c.nMode = 4; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        Refusal{"VariableBitrate", [](BE_CONFIG& c) { c.bEnableVBR = 1; }, BE_ERR_INVALID_FORMAT_PARAMETERS}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised suite is registered as Records/RefusedConfig, so this plain test can share the
// name without a clash of fixture classes.
TEST(RefusedConfig, MissingArgumentsAreRefused)
{
    ASSERT_TRUE(Lame().Complete() && Lame().writeInfoTag);
    BE_CONFIG config = MakeEncoderConfig(44100, 2, 128);
    uint32_t samples = 0, bufferSize = 0;
    HBE_STREAM stream = 0;
    EXPECT_EQ(Lame().initStream(nullptr, &samples, &bufferSize, &stream), BE_ERR_INVALID_FORMAT_PARAMETERS);
    // The configuration is unspoiled here, which leaves the null stream pointer as the only ground
    // for refusal.
    EXPECT_EQ(Lame().initStream(&config, &samples, &bufferSize, nullptr), BE_ERR_INVALID_FORMAT_PARAMETERS);
}

} // namespace
