#include "conversion_harness.h"
#include "mp3_frames.h"

#include "fixtures.h"
#include "temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

AacFixture Stereo(double seconds)
{
    AacFixture f;
    f.seconds = seconds;
    return f;
}

TEST(ConversionControl, PauseHoldsTheEncoderUntilItClears)
{
    TempDir dir;
    const std::string source = Fixture("pause.mp4", Stereo(2));
    const std::string destination = dir / "pause.mp3";
    ConversionHarness harness;
    harness.State().m_paused = true;
    auto task = harness.Task(source, destination, 2, 44100, 88200);
    harness.Start(task);

    // All the audio waits in the encode ring, and the encoder has taken none of it.
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Rings().encode->Readable(0) == 2u * 88200 && !task->m_processing; }));
    EXPECT_EQ(harness.State().m_fileDone, 0u);
    EXPECT_EQ(harness.ProgressMessages(), 0u) << "no progress while paused";

    harness.State().m_paused = false;
    ASSERT_TRUE(harness.Finish());
    EXPECT_TRUE(harness.State().m_running);
    EXPECT_EQ(harness.State().m_fileDone, 2u * 88200);
    EXPECT_EQ(DecodedMp3Frames(destination), 88200);
}

// A stop is no failure, but a shortened MP3 would pass for a complete one: it goes.
TEST(ConversionControl, ClearingTheRunFlagMidFileLeavesNoMp3)
{
    TempDir dir;
    constexpr long kFull = 30 * 44100;
    const std::string source = Fixture("long.mp4", Stereo(30));
    const std::string destination = dir / "cancelled.mp3";
    ConversionHarness harness;
    auto task = harness.Task(source, destination, 2, 44100, kFull);
    harness.Start(task);
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.State().m_fileDone > 0; }));
    harness.State().m_running = false;

    ASSERT_TRUE(harness.Finish()) << "every stage ends";
    EXPECT_TRUE(harness.Outcome().converted) << "a stop is not a failure of the source";
    EXPECT_TRUE(harness.Outcome().effectsEnded && harness.Outcome().encoderEnded);
    EXPECT_TRUE(harness.LinesAt(LogError).empty());
    EXPECT_FALSE(task->m_sourceEnded) << "the stop came before the end of the source";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no MP3 and no part file";
}

} // namespace

namespace {

// Paused from the start, a source longer than both rings hold fills them both; the stages
// wait, and after the pause the file is whole.
TEST(ConversionControl, PauseWithMoreAudioThanTheRingsHoldLosesNothing)
{
    TempDir dir;
    constexpr long kFull = 30 * 44100;
    static_assert(2L * kFull > 2L * kRingCapacity, "the source must not fit in the rings");
    const std::string source = Fixture("long.mp4", Stereo(30));
    const std::string destination = dir / "paused.mp3";
    ConversionHarness harness;
    harness.State().m_paused = true;
    auto task = harness.Task(source, destination, 2, 44100, kFull);
    harness.Start(task);

    // A frame of 2048 samples no longer fits in the decode ring, and the encode ring is
    // full but for less than one of libsox's blocks.
    ASSERT_TRUE(harness.PumpUntil([&] {
        return harness.Rings().decode->Writable() < 2048 && harness.Rings().encode->Writable() < kEffectsBlock &&
               task->m_decoding;
    }));
    EXPECT_EQ(harness.State().m_fileDone, 0u);

    harness.State().m_paused = false;
    ASSERT_TRUE(harness.Finish());
    EXPECT_TRUE(harness.State().m_running);
    EXPECT_EQ(harness.State().m_fileDone, 2u * kFull);
    EXPECT_EQ(DecodedMp3Frames(destination), kFull);
}

} // namespace
