#include "conversion_harness.h"
#include "mp3_frames.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr long kMp3Frame = 1152;

void PutBe32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Rewrites a two-entry sample table (n - 1 units of one duration, a last one shorter) into
// `first` units of 1024 and the rest of `rest`, keeping the box's size.
bool RewriteDurations(const std::string& path, uint32_t first, uint32_t rest)
{
    std::string bytes = ReadWholeFile(path);
    const size_t stts = bytes.find("stts");
    if (stts == std::string::npos || stts + 28 > bytes.size())
        return false;
    auto be32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    if (be32(stts + 8) != 2)
        return false;
    const uint32_t units = be32(stts + 12) + be32(stts + 20);
    PutBe32(bytes, stts + 12, first);
    PutBe32(bytes, stts + 16, 1024);
    PutBe32(bytes, stts + 20, units - first);
    PutBe32(bytes, stts + 24, rest);
    WriteWholeFile(path, bytes);
    return true;
}

TEST(SourceStream, ADurationTooShortInTheFirstHalfWarnsOnceAndTheTaskConverts)
{
    TempDir dir;
    AacFixture fixture;
    fixture.seconds = 2;
    const std::string source = dir / "durations.mp4";
    WriteWholeFile(source, ReadWholeFile(Fixture("stream-stereo.mp4", fixture)));
    ASSERT_TRUE(RewriteDurations(source, 5, 1000));
    const long units = AacFrames(source);
    ASSERT_GT(units, 10);

    ConversionHarness harness;
    const std::string destination = dir / "durations.mp3";
    ASSERT_TRUE(harness.Run(harness.Task(source, destination, 2, 44100, 88200)));
    EXPECT_TRUE(harness.State().m_running) << "a warning does not stop the task";
    EXPECT_TRUE(harness.LinesAt(LogError).empty());
    EXPECT_EQ(harness.LinesAt(LogWarning), std::vector<std::string>{"Incorrect frame duration."});
    // From the warning on every frame is taken whole; the first only primes the decoder.
    EXPECT_LE(std::labs(DecodedMp3Frames(destination) - (units - 1) * 1024), kMp3Frame);
}

// With SBR signalled explicitly the decoder makes frames of 2048 samples at twice the
// track's rate; a refused frame is replaced by that much silence.
TEST(SourceStream, ExplicitSbrFramesAre2048SamplesLong)
{
    TempDir dir;
    AacFixture fixture;
    fixture.seconds = 2;
    fixture.rate = 22050;
    const std::string source = dir / "sbr.mp4";
    WriteWholeFile(source, ReadWholeFile(Fixture("stream-22050.mp4", fixture)));
    ASSERT_TRUE(SignalSbr(source, 4)); // 44100 Hz
    const long units = AacFrames(source);
    ASSERT_GT(units, 40);
    const std::string damaged = dir / "sbr-damaged.mp4";
    WriteWholeFile(damaged, ReadWholeFile(source));
    for (int unit : {10, 20, 30, 35})
        ASSERT_TRUE(DamageAccessUnit(damaged, unit));

    for (const std::string& file : {source, damaged}) {
        SCOPED_TRACE(file);
        ConversionHarness harness;
        const std::string destination = file + ".mp3";
        auto task = harness.Task(file, destination, 2, 44100, 0);
        EXPECT_EQ(task->m_sourceRate, 44100u);
        ASSERT_TRUE(harness.Run(task));
        EXPECT_TRUE(harness.State().m_running);
        EXPECT_LE(std::labs(DecodedMp3Frames(destination) - (units - 1) * 2048), kMp3Frame);
    }
}

} // namespace
