/*
 * Checks the encoder's configuration record by its raw bytes at fixed offsets, so that a moved or
 * resized field fails even where the field's name still compiles.
 */
#include "engine/encoder_config.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(EncoderConfig, RecordCarriesRateModeBitrateAndFixedFields)
{
    // The two rows with one channel both expect mode 3: asking for joint stereo has no effect on
    // mono, while for two channels it turns 0 into 1.
    const struct {
        uint32_t rate, channels, kbps;
        bool joint;
        int32_t mode;
    } cases[] = {{22050, 1, 64, false, 3}, {44100, 2, 128, false, 0}, {32000, 2, 320, false, 0},
                 {44100, 2, 128, true, 1}, {22050, 1, 64, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << (c.joint ? " joint" : ""));
        const BE_CONFIG config = MakeEncoderConfig(c.rate, c.channels, c.kbps, c.joint);
        uint8_t bytes[sizeof(BE_CONFIG)];
        std::memcpy(bytes, &config, sizeof bytes);
        // Copies four bytes out instead of casting the pointer, which avoids alignment trouble in
        // the byte array.
        auto word = [&bytes](size_t offset) {
            uint32_t v;
            std::memcpy(&v, bytes + offset, 4);
            return v;
        };
        EXPECT_EQ(word(0), 256u);
        EXPECT_EQ(word(4), 1u);
        EXPECT_EQ(word(8), 331u);
        EXPECT_EQ(word(12), c.rate);
        EXPECT_EQ(word(16), 0u);
        EXPECT_EQ(static_cast<int32_t>(word(20)), c.mode);
        EXPECT_EQ(word(24), c.kbps);
        EXPECT_EQ(static_cast<int32_t>(word(32)), -1);
        EXPECT_EQ(word(36), 1u);
        EXPECT_EQ(word(64), 1u) << "Info header";
        EXPECT_EQ(word(68), 0u) << "constant bitrate";
        EXPECT_EQ(word(84), 1u) << "no bit reservoir";
        EXPECT_EQ(bytes[92], 0x09);
        EXPECT_EQ(bytes[93], 0xF6);
        for (size_t offset : {28u, 40u, 44u, 48u, 52u, 56u, 60u, 72u, 76u, 80u, 88u})
            EXPECT_EQ(word(offset), 0u) << offset;
        // Everything behind the last checked field must be zero, up to the full size of the
        // record.
        for (size_t i = 94; i < sizeof bytes; ++i)
            ASSERT_EQ(bytes[i], 0) << i;
    }
}

} // namespace
