#include "reader/aac_channels.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(AacChannels, ReadsTheConfigurationAsWritten)
{
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        AacChannelConfig expected;
    } cases[] = {
        {"LC mono 44100", {0x12, 0x08}, {true, 2, 1}},
        {"LC stereo 48000", {0x11, 0x90}, {true, 2, 2}},
        {"HE-AAC v2, signalled: type 29, mono core", {0xEB, 0x09, 0x88, 0x00}, {true, 29, 1}},
        {"escaped object type 32 + 10, index 3, mono", {0xF9, 0x46, 0x20}, {true, 42, 1}},
        {"explicit frequency, 24 bits, then two channels", {0x17, 0x80, 0x5D, 0xC0, 0x10}, {true, 2, 2}},
        {"cut before the channel configuration", {0x12}, {}},
        {"explicit frequency cut short", {0x17, 0x80, 0x5D}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AacChannelConfig got = ReadAacChannelConfig(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(got.valid, c.expected.valid);
        EXPECT_EQ(got.objectType, c.expected.objectType);
        EXPECT_EQ(got.channelConfiguration, c.expected.channelConfiguration);
    }
    EXPECT_FALSE(ReadAacChannelConfig(nullptr, 4).valid);
}

// Parametric stereo is real stereo, whether the configuration signals it or only the
// decoder finds it in the stream (HE-AAC v2 made by an encoder that signals it implicitly).
TEST(AacChannels, OnlyOneChannelWithoutParametricStereoIsMono)
{
    const struct {
        AacChannelConfig config;
        bool decoderFoundPs;
        bool mono;
    } cases[] = {
        {{true, 2, 1}, false, true},   // AAC-LC mono
        {{true, 5, 1}, false, true},   // HE-AAC mono, no PS in the stream
        {{true, 5, 1}, true, false},   // HE-AAC v2, implicit PS
        {{true, 2, 1}, true, false},   // implicit SBR and PS in an LC configuration
        {{true, 29, 1}, false, false}, // PS signalled in the configuration
        {{true, 2, 2}, false, false},
        {{true, 2, 0}, false, false},  // a program configuration: the decoder's count stands
        {{false, 2, 1}, false, false}, // unreadable configuration
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.config.objectType << "/" << c.config.channelConfiguration << " ps "
                                        << c.decoderFoundPs << " valid " << c.config.valid);
        EXPECT_EQ(IsPlainMono(c.config, c.decoderFoundPs), c.mono);
    }
}

} // namespace
