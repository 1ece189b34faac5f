// Files made by ffmpeg, read through stdio callbacks as the engine reads them and
// checked track by track and sample by sample against ffprobe.
#include "ffprobe_oracle.h"
#include "file_bytes.h"
#include "file_callbacks.h"
#include "fixtures.h"
#include "temp_dir.h"

#include "reader/mp4/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

struct FixtureCase {
    // Used both as the file name and as the test name, so it must be unique and made of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    AacFixture fixture;
};

const FixtureCase kFixtures[] = {
    {"stereo_44100", {.rate = 44100, .channels = 2}},
    {"mono_22050", {.rate = 22050, .channels = 1, .kbps = 64}},
    {"six_channels_48000", {.rate = 48000, .channels = 6, .kbps = 256}},
    {"audio_beside_video", {.withVideo = true}},
    {"video_only", {.videoOnly = true}},
    {"moov_first", {.moovFirst = true}},
    {"moov_first_beside_video", {.withVideo = true, .moovFirst = true}},
};

class FfmpegFile : public testing::TestWithParam<FixtureCase> {
protected:
    static void SetUpTestSuite() { s_dir = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }

    std::string MakeFile()
    {
        // The directory is shared by all cases, and the case name keeps their files apart. Both
        // tests of one case use the same path.
        return MakeAacMp4(*s_dir / (std::string(GetParam().name) + ".mp4"), GetParam().fixture);
    }

    static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> FfmpegFile::s_dir;

// Copies the configuration out and frees the buffer, which the reader hands over to the caller.
// The call is expected to return 0 for a video track as well; there the size stays 0 and the
// result is an empty vector.
std::vector<uint8_t> DecoderConfig(mp4ff_t* file, int track)
{
    unsigned char* config = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(mp4ff_get_decoder_config(file, track, &config, &size), 0);
    std::vector<uint8_t> bytes(config, config + size);
    std::free(config);
    return bytes;
}

TEST_P(FfmpegFile, TracksAndSamplesMatchFfprobe)
{
    const std::string path = MakeFile();
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the fixture";
    const std::vector<ProbedStream> streams = ProbeStreams(path);
    ASSERT_FALSE(streams.empty());
    // The reference for sample contents: ffprobe gives each packet's position and size, and that
    // range of the file must equal what the reader returns.
    const std::string whole = ReadWholeFile(path);

    OpenedMp4 file(path);
    ASSERT_NE(file.get(), nullptr);
    // The loop uses one index for the reader's tracks and ffprobe's streams, so the counts must
    // agree before it starts.
    ASSERT_EQ(mp4ff_total_tracks(file.get()), static_cast<int32_t>(streams.size()));
    for (int track = 0; track < static_cast<int>(streams.size()); ++track) {
        SCOPED_TRACE("track " + std::to_string(track) + " (" + streams[track].type + ")");
        const ProbedStream& stream = streams[track];
        const std::vector<uint8_t> config = DecoderConfig(file.get(), track);
        // Only an audio configuration is compared with ffprobe's extradata. For other tracks the
        // reader is expected to return none, whatever ffprobe reports.
        if (stream.type == "audio") {
            EXPECT_FALSE(config.empty());
            EXPECT_EQ(config, stream.extradata);
        } else {
            EXPECT_TRUE(config.empty());
        }
        EXPECT_EQ(mp4ff_time_scale(file.get(), track), stream.timeScale);
        const int32_t samples = mp4ff_num_samples(file.get(), track);
        EXPECT_EQ(samples, stream.frames);

        const std::vector<ProbedPacket> packets = ProbePackets(path, track);
        ASSERT_EQ(static_cast<int32_t>(packets.size()), samples);
        for (int i = 0; i < samples; ++i) {
            EXPECT_EQ(mp4ff_get_sample_duration(file.get(), track, i), static_cast<int32_t>(packets[i].duration))
                << "sample " << i;
            // Stops at the first sample that differs, since one wrong offset would usually make
            // the following ones fail too.
            ASSERT_EQ(Sample(file.get(), track, i), whole.substr(packets[i].position, packets[i].size))
                << "sample " << i;
        }
    }
}

// The same file through callbacks that hand back at most 7 bytes per read.
TEST_P(FfmpegFile, ShortReadsGiveTheSameSamples)
{
    const std::string path = MakeFile();
    ASSERT_FALSE(path.empty());
    const std::string whole = ReadWholeFile(path);
    mp4::MemoryStream stream{{reinterpret_cast<const uint8_t*>(whole.data()), whole.size()}};
    // Seven is less than the eight bytes of a box header, so even a header takes more than one
    // read and the reader has to go on after a short one.
    stream.largestRead = 7;
    mp4ff_callback_t callbacks = stream.Callbacks();
    mp4ff_t* trickle = mp4ff_open_read(&callbacks);
    OpenedMp4 file(path);
    ASSERT_NE(trickle, nullptr);
    ASSERT_NE(file.get(), nullptr);
    ASSERT_EQ(mp4ff_total_tracks(trickle), mp4ff_total_tracks(file.get()));
    for (int track = 0; track < mp4ff_total_tracks(trickle); ++track) {
        EXPECT_EQ(DecoderConfig(trickle, track), DecoderConfig(file.get(), track));
        ASSERT_EQ(mp4ff_num_samples(trickle, track), mp4ff_num_samples(file.get(), track));
        for (int i = 0; i < mp4ff_num_samples(trickle, track); ++i)
            ASSERT_EQ(Sample(trickle, track, i), Sample(file.get(), track, i)) << "track " << track << " sample " << i;
    }
    // The handle reads through `callbacks`, `stream` and `whole`, so it is closed while these
    // locals are still alive.
    mp4ff_close(trickle);
}

// Names each test after its case, as in
// Mp4Reader/FfmpegFile.ShortReadsGiveTheSameSamples/moov_first, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Mp4Reader, FfmpegFile, testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
