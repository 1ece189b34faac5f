/*
 * Converts one short source at every pairing of the frequency and bitrate tables and checks that
 * three things agree: the bitrate named in the log, the result of NearestBitrate, and the bitrate
 * found in the MP3. A second test checks NearestBitrate alone with chosen pairs, including
 * bitrates that lie between the permitted steps.
 */
#include "conversion_harness.h"
#include "engine/encoder_config.h"
#include "mp3_frames.h"

#include "fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

// The bitrate the warning names, or the one asked for when there is no warning.
int LoggedBitrate(const std::vector<std::string>& warnings, int asked, uint32_t rate)
{
    // The whole line must match, and its first two numbers must be the pair asked for, so other
    // warnings are passed over. For 8 kbit/s at 44100 Hz the third number would be 32.
    const std::regex line("(\\d+) kbit/s is not available at (\\d+) Hz; the file is encoded at (\\d+) kbit/s\\.");
    for (const std::string& w : warnings) {
        std::smatch m;
        if (std::regex_match(w, m, line) && std::stoi(m[1]) == asked && std::stoul(m[2].str()) == rate)
            return std::stoi(m[3]);
    }
    return asked;
}

TEST(BitrateMatrix, EveryFrequencyConvertsWithEveryBitrate)
{
    AacFixture fixture;
    fixture.seconds = 0.1;
    const std::string source = Fixture("matrix.mp4", fixture);
    ASSERT_FALSE(source.empty());
    TempDir out;
    for (uint32_t frequency : FrequencyTable) {
        // 0 is the automatic choice: the source's own rate.
        const uint32_t rate = frequency == 0 ? 44100 : frequency;
        for (size_t bits = 0; bits < BitrateTable.size(); ++bits) {
            const int asked = BitrateTable[bits];
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(asked) + " kbit/s");
            const std::string destination = out / (std::to_string(rate) + "-" + std::to_string(asked) + ".mp3");
            // The harness takes the position in the table, not the bitrate itself. A new one for
            // each pair keeps its log lines apart from those of other pairs.
            ConversionHarness harness(static_cast<int16_t>(bits));
            auto task = harness.Task(source, destination, 2, rate);
            ASSERT_TRUE(harness.Run(task));
            ASSERT_TRUE(harness.State().m_running) << "the pair converts";
            EXPECT_TRUE(harness.LinesAt(LogError).empty());

            const std::vector<std::string> warnings = harness.LinesAt(LogWarning);
            const int used = LoggedBitrate(warnings, asked, rate);
            EXPECT_EQ(used, static_cast<int>(NearestBitrate(rate, asked)));
            if (rate >= 32000 && asked >= 32) {
                EXPECT_EQ(used, asked) << "an MPEG-1 rate takes 32 to 320 as they are";
            }
            const std::string probe = ProbeAudioStream(destination);
            EXPECT_NE(probe.find("codec_name=mp3\n"), std::string::npos) << probe;
            EXPECT_NE(probe.find("sample_rate=" + std::to_string(rate) + "\n"), std::string::npos) << probe;
            EXPECT_NE(probe.find("bit_rate=" + std::to_string(used * 1000) + "\n"), std::string::npos) << probe;
            // The probe gives one figure for the stream; the set of bitrates over the frames shows
            // that none of them differs from it.
            EXPECT_EQ(ReadMp3Frames(destination).bitrates, std::set<int>{used}) << "constant bitrate";
        }
    }
}

TEST(BitrateMatrix, NearestBitrateStaysWithinWhatEachRateAllows)
{
    // Requests outside the range of a rate go to its nearest end, as 8 to 32 at 44100 Hz. In
    // between the nearer step wins: 150 is 10 away from 160 but 22 from 128. At 48000 Hz, 144 is
    // 16 away from both 128 and 160, and the lower one is taken.
    const struct {
        uint32_t rate, asked, used;
    } cases[] = {
        {44100, 8, 32},   {44100, 24, 32},  {32000, 320, 320}, {32000, 192, 192},
        {24000, 192, 160}, {16000, 320, 160}, {22050, 144, 144}, {12000, 128, 64},
        {8000, 80, 64},   {11025, 8, 8},    {48000, 144, 128}, {44100, 150, 160},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestBitrate(c.rate, c.asked), c.used) << c.rate << " Hz, " << c.asked << " kbit/s";
}

} // namespace
