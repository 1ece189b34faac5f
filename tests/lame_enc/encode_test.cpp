/*
 * Encodes a one-second tone through the library's entry points, has the Info tag written, then
 * checks the finished file with ffprobe, mpg123 and direct reads of its header bytes. The first
 * suite varies rate, channels and bitrate; the second holds those and varies the mode and flag
 * fields of the configuration. EncodeTone leaves the stream closed but waiting for its tag, so
 * writeInfoTag must come before the file is judged.
 */
#include "fixtures.h"
#include "lame_api.h"
#include "mp3_checks.h"
#include "temp_dir.h"
#include "tone_encoder.h"

#include <gtest/gtest.h>

namespace {

struct Format {
    const char* name;
    uint32_t rate;
    int channels;
    uint32_t kbps;
    uint32_t samplesPerChunk;  // one frame's samples times the channels
    bool tagged;               // a 72-byte frame (8 kbit/s at 8000 Hz) cannot hold the tag
};

class EncodeFormat : public ::testing::TestWithParam<Format> {};

TEST_P(EncodeFormat, MakesATaggedConstantBitrateFileTheOraclesAccept)
{
    const Format& f = GetParam();
    ASSERT_TRUE(Lame().Complete() && Lame().writeInfoTag);
    TempDir dir;
    const std::string path = dir / "tone.mp3";

    const EncodedStream stream = EncodeTone(MakeEncoderConfig(f.rate, f.channels, f.kbps), path, 1.0);
    ASSERT_EQ(stream.error, BE_ERR_SUCCESSFUL);
    EXPECT_EQ(stream.samplesPerChunk, f.samplesPerChunk);
    const uint32_t perChannel = f.samplesPerChunk / f.channels;
    // Room for 1.25 bytes per sample and 7200 more: 1152 samples per channel need at least 1440 +
    // 7200 = 8640 bytes, 576 need 7920.
    EXPECT_GE(stream.outputBufferSize, perChannel * 5 / 4 + 7200);
    // This also runs for the format whose frame is too small for a tag: the call must still
    // succeed there, and only the file check differs.
    ASSERT_EQ(Lame().writeInfoTag(stream.handle, path.c_str()), BE_ERR_SUCCESSFUL);

    ExpectCbrTone(path, {static_cast<int>(f.rate), f.channels, static_cast<int>(f.kbps), stream.samplesPerChannel,
                               f.tagged});
}

// An MPEG-1 frame has 1152 samples per channel and an MPEG-2 or 2.5 frame 576, so stereo gives
// 2304 and 1152. At 11025 Hz and 32 kbit/s a frame is 72 * 32000 / 11025, about 208 bytes, which
// is enough for the tag.
INSTANTIATE_TEST_SUITE_P(Formats, EncodeFormat,
                         ::testing::Values(Format{"Mpeg1Stereo44100At128", 44100, 2, 128, 2304, true},
                                           Format{"Mpeg2Mono22050At64", 22050, 1, 64, 576, true},
                                           Format{"Mpeg25Mono8000At8", 8000, 1, 8, 576, false},
                                           Format{"Mpeg25Stereo11025At32", 11025, 2, 32, 1152, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The header of frame 0 (the Info frame, with the stream's own header fields) shows the
// mode and flag bits the record asked for.
struct HeaderCase {
    const char* name;
    int32_t mode;
    int32_t flags;       // CRC, copyright, original and private together
    uint8_t modeBits;    // channel mode field of the header
};

class HeaderFields : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderFields, FollowTheRecord)
{
    const HeaderCase& h = GetParam();
    ASSERT_TRUE(Lame().Complete() && Lame().writeInfoTag);
    TempDir dir;
    const std::string path = dir / "tone.mp3";
    BE_CONFIG config = MakeEncoderConfig(48000, 2, 192);
    config.nMode = h.mode;
    // One value, 0 or 1, goes into all four fields, so it can be compared directly with single
    // header bits below.
    config.bCRC = config.bCopyright = config.bOriginal = config.bPrivate = h.flags;

    const EncodedStream stream = EncodeTone(config, path, 1.0);
    ASSERT_EQ(stream.error, BE_ERR_SUCCESSFUL);
    ASSERT_EQ(Lame().writeInfoTag(stream.handle, path.c_str()), BE_ERR_SUCCESSFUL);
    ExpectCbrTone(path, {48000, 2, 192, stream.samplesPerChannel});

    const auto bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    // This bit is inverted in an MPEG header: 0 means that a CRC follows. The other flag bits are
    // 1 when set.
    EXPECT_EQ((bytes[1] & 1) == 0, h.flags != 0) << "CRC";
    EXPECT_EQ(bytes[2] & 1, h.flags) << "private";
    // The top two bits are 0 for stereo, 1 for joint stereo, 2 for dual channel and 3 for mono.
    EXPECT_EQ(bytes[3] >> 6, h.modeBits) << "mode";
    EXPECT_EQ((bytes[3] >> 3) & 1, h.flags) << "copyright";
    EXPECT_EQ((bytes[3] >> 2) & 1, h.flags) << "original";
}

INSTANTIATE_TEST_SUITE_P(Records, HeaderFields,
                         ::testing::Values(HeaderCase{"StereoPlain", BE_MP3_MODE_STEREO, 0, 0},
                                           HeaderCase{"JointStereoAllFlags", BE_MP3_MODE_JSTEREO, 1, 1},
                                           HeaderCase{"DualChannel", BE_MP3_MODE_DUALCHANNEL, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
