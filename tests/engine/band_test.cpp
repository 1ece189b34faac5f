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

} // namespace
