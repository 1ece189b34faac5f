#include "conversion_harness.h"
#include "mp3_frames.h"

#include "fixtures.h"
#include "temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr long kMp3Frame = 1152; // the most one MP3 frame can be off by

struct FormatCase {
    const char* name;
    AacFixture source;
    bool implicitSbr;
    uint32_t channels;
    uint32_t rate;
    int16_t lameBits;
    int kbps;
    std::vector<std::string> chain;
    std::string note = {}; // a line the log must hold at LogInfo
};

AacFixture Source(int rate, int channels)
{
    AacFixture f;
    f.seconds = 2;
    f.rate = rate;
    f.channels = channels;
    return f;
}

// Samples per channel the MP3 should decode to. The source stage trims the stream to
// the sample table's durations, which give the source's exact length; when it cannot
// (the decoder's rate differs from the track's timescale) it keeps every frame after the
// first whole. The encoder's delay and padding are undone by the decoder through the
// Info tag.
long ExpectedFrames(const FormatCase& c, const std::string& source, uint32_t decodedRate)
{
    if (!c.implicitSbr)
        return static_cast<long>(c.source.seconds * c.rate);
    const long units = AacFrames(source);
    return static_cast<long>((units - 1) * 2048.0 * c.rate / decodedRate);
}

TEST(Conversion, SourceBecomesConstantBitrateTaggedMp3OfTheRequestedFormat)
{
    const FormatCase cases[] = {
        {"stereo44", Source(44100, 2), false, 2, 44100, 11, 128,
         {"input", "lowpass 7000", "highpass 100", "output"}},
        // FAAD2 decodes mono AAC as two equal channels; the source stage keeps one.
        {"mono22", Source(22050, 1), false, 1, 22050, 7, 64,
         {"input", "lowpass 7000", "highpass 100", "output"}},
        {"mono22-to-stereo", Source(22050, 1), false, 2, 22050, 7, 64,
         {"input", "channels 2", "lowpass 7000", "highpass 100", "output"}},
        // Without SBR signalling FAAD2 upsamples to twice the rate, and so does the chain's input.
        {"mono22-implicit-sbr", Source(22050, 1), true, 1, 22050, 7, 64,
         {"input", "rate 22050", "lowpass 7000", "highpass 100", "output"}},
        {"six48", Source(48000, 6), false, 2, 32000, 11, 128,
         {"input", "channels 2", "rate 32000", "lowpass 7000", "highpass 100", "output"}},
        // A low-pass at 7000 Hz is above the Nyquist frequency of 8000 Hz: it is left out,
        // and the log says so in its own words.
        {"stereo44-to-8k", Source(44100, 2), false, 2, 8000, 3, 32,
         {"input", "rate 8000", "highpass 100", "output"},
         "An MP3 at 8000 Hz holds no sound above 4000 Hz, so the low-pass filter at 7000 Hz is left out."},
        {"mono22-to-12k", Source(22050, 1), false, 1, 12000, 3, 32,
         {"input", "rate 12000", "highpass 100", "output"},
         "An MP3 at 12000 Hz holds no sound above 6000 Hz, so the low-pass filter at 7000 Hz is left out."},
    };
    TempDir out;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Fixture(std::string(c.name) + ".mp4", c.source);
        ASSERT_FALSE(source.empty());
        if (c.implicitSbr) {
            ASSERT_TRUE(DropSbrSignalling(source));
        }
        const std::string destination = out / (std::string(c.name) + ".mp3");

        ConversionHarness harness(c.lameBits);
        auto task = harness.Task(source, destination, c.channels, c.rate);
        ASSERT_EQ(task->m_sourceChannels, static_cast<uint32_t>(c.source.channels));
        ASSERT_EQ(task->m_sourceRate, c.implicitSbr ? 2u * c.source.rate : static_cast<uint32_t>(c.source.rate));
        const long expected = ExpectedFrames(c, source, task->m_sourceRate);
        task->m_totalSamples = static_cast<uint64_t>(expected) * c.channels;
        testing::internal::CaptureStderr();
        const bool ended = harness.Run(task);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing raw on standard error";
        ASSERT_TRUE(ended);

        EXPECT_TRUE(harness.Outcome().converted);
        EXPECT_TRUE(harness.Outcome().effectsEnded);
        EXPECT_TRUE(harness.Outcome().encoderStarted && harness.Outcome().encoderEnded);
        EXPECT_TRUE(harness.State().m_running) << "nothing failed";
        EXPECT_TRUE(harness.LinesAt(LogError).empty());
        EXPECT_EQ(harness.LinesAt(LogWarning), std::vector<std::string>{}) << "nothing in libsox's words";
        const std::vector<std::string> info = harness.LinesAt(LogInfo);
        EXPECT_EQ(std::count(info.begin(), info.end(), c.note), c.note.empty() ? 0 : 1);
        EXPECT_EQ(task->EffectChain(), c.chain);

        const std::string probe = ProbeAudioStream(destination);
        EXPECT_NE(probe.find("codec_name=mp3\n"), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=" + std::to_string(c.rate) + "\n"), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=" + std::to_string(c.channels) + "\n"), std::string::npos) << probe;
        const Mp3Summary mp3 = ReadMp3Frames(destination);
        EXPECT_TRUE(mp3.intact);
        EXPECT_TRUE(mp3.infoTag);
        EXPECT_EQ(mp3.bitrates, std::set<int>{c.kbps}) << "constant bitrate";
        EXPECT_EQ(mp3.rate, static_cast<int>(c.rate));
        EXPECT_EQ(mp3.channels, static_cast<int>(c.channels));

        const long decoded = DecodedMp3Frames(destination);
        EXPECT_LE(std::labs(decoded - expected), kMp3Frame) << "decoded " << decoded << ", expected " << expected;
        EXPECT_LE(std::labs(static_cast<long>(harness.State().m_fileDone / c.channels) - expected), kMp3Frame);
        EXPECT_GE(harness.ProgressMessages(), 1u);
        EXPECT_NEAR(harness.LastFilePercent(), 100.0f, 2.0f) << "the final report";
    }
}

} // namespace
