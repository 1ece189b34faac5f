#include "conversion_harness.h"

#include "fixtures.h"
#include "temp_dir.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A mono AAC file holding one sine tone, at a bitrate that keeps 12 kHz.
std::string ToneMp4(const TempDir& dir, int hz)
{
    const std::string path = dir / ("tone" + std::to_string(hz) + ".mp4");
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=" + std::to_string(hz) +
                                ":sample_rate=44100:duration=3 -af volume=0.5 -c:a aac -b:a 192k -ac 1 " +
                                ShellQuote(path);
    return RunCommand(command).status == 0 ? path : std::string();
}

// The mean level of a file's sound in dB below full scale, measured by ffmpeg; NAN when
// it cannot be measured. The first and last half second are left out: the filters and the
// encoder need a moment to settle.
double MeanLevelDb(const std::string& path)
{
    const CommandResult r = RunCommand("ffmpeg -nostdin -v info -ss 0.5 -t 2 -i " + ShellQuote(path) +
                                       " -af volumedetect -f null - 2>&1");
    const size_t at = r.out.find("mean_volume:");
    return at == std::string::npos ? NAN : std::strtod(r.out.c_str() + at + 12, nullptr);
}

struct BandResult {
    std::vector<std::string> chain;
    double levelDb = NAN;
};

BandResult Convert(const std::string& source, const std::string& destination, bool fullBand)
{
    ConversionHarness harness(16); // 320 kbit/s
    g_settings.FullBand = fullBand;
    auto task = harness.Task(source, destination, 1, 44100);
    BandResult result;
    if (!harness.Run(task) || !harness.Outcome().converted || !harness.LinesAt(LogError).empty())
        return result;
    result.chain = task->EffectChain();
    result.levelDb = MeanLevelDb(destination);
    return result;
}

// The speech band takes 50 Hz and 12 kHz down by about 12 dB; the full band leaves the
// filters out and keeps both tones at the source's level, for music.
TEST(Band, FullBandKeepsLowAndHighTonesThatTheSpeechBandTakesDown)
{
    TempDir dir;
    for (const int hz : {50, 12000}) {
        SCOPED_TRACE(hz);
        const std::string source = ToneMp4(dir, hz);
        ASSERT_FALSE(source.empty());
        const double sourceDb = MeanLevelDb(source);
        ASSERT_FALSE(std::isnan(sourceDb));

        const BandResult speech = Convert(source, dir / ("speech" + std::to_string(hz) + ".mp3"), false);
        const BandResult full = Convert(source, dir / ("full" + std::to_string(hz) + ".mp3"), true);
        EXPECT_EQ(speech.chain, (std::vector<std::string>{"input", "lowpass 7000", "highpass 100", "output"}));
        EXPECT_EQ(full.chain, (std::vector<std::string>{"input", "output"}));
        ASSERT_FALSE(std::isnan(speech.levelDb));
        ASSERT_FALSE(std::isnan(full.levelDb));
        EXPECT_NEAR(full.levelDb, sourceDb, 1.0) << "the full band keeps the tone";
        EXPECT_LT(speech.levelDb, sourceDb - 9.0) << "the speech band takes it down";
    }
}

} // namespace
