#include "conversion_harness.h"

#include "fixtures.h"
#include "temp_dir.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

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
        const std::string source = MakeToneMp4(dir / ("tone" + std::to_string(hz) + ".mp4"), hz);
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

// A square wave at nearly full scale rings above full scale in the low-pass filter, which
// clips it: the log says so in its own words, never in libsox's.
TEST(Band, ClippingInTheFiltersIsLoggedInOurWords)
{
    TempDir dir;
    const std::string source = dir / "square.mp4";
    ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i "
                         "'aevalsrc=if(lt(mod(t*441\\,1)\\,0.5)\\,0.99\\,-0.99):s=44100:d=2' "
                         "-c:a aac -b:a 192k -ac 1 " + ShellQuote(source)).status, 0);
    ConversionHarness harness(16);
    auto task = harness.Task(source, dir / "square.mp3", 1, 44100);
    ASSERT_TRUE(harness.Run(task));
    ASSERT_TRUE(harness.Outcome().converted);

    const std::vector<std::string> warnings = harness.LinesAt(LogWarning);
    ASSERT_FALSE(warnings.empty()) << "the fixture no longer clips";
    for (const std::string& line : warnings) {
        EXPECT_EQ(line.find("libsox"), std::string::npos) << line;
        EXPECT_EQ(line.find("decrease volume"), std::string::npos) << line;
    }
    EXPECT_EQ(warnings.front().rfind("The low-pass filter clipped ", 0), 0u) << warnings.front();
    EXPECT_NE(warnings.front().find(" samples: the source is louder there than the MP3 can hold."), std::string::npos);
}

} // namespace
