#include "conversion_harness.h"
#include "engine/encoder_library.h"
#include "mp3_frames.h"
#include "standin_encoder.h"

#include "fixtures.h"
#include "temp_dir.h"

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr const char* kStandin = "libstandin_encoder.so";
constexpr const char* kStandinWithoutInfoTag = "libstandin_encoder_vbr.so";

StandinEncoderControl* Control(const char* library)
{
    // The handle is never closed, so the library stays loaded and the returned pointer stays
    // valid. Opening the same library again in this process gives the same instance with the same
    // globals.
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    // A library that cannot be loaded, or that has no StandinControl, gives null; the tests assert
    // on that before they touch the block.
    auto control = handle ? reinterpret_cast<StandinControlFn>(dlsym(handle, "StandinControl")) : nullptr;
    return control ? control() : nullptr;
}

std::string Source()
{
    AacFixture f;
    f.seconds = 2;
    return Fixture("encoder-faults.mp4", f);
}

bool FolderEmpty(const TempDir& dir)
{
    return std::filesystem::is_empty(dir.path());
}

// Runs one task on a stand-in library; the library name is restored afterwards.
bool RunOn(ConversionHarness& harness, const char* library, std::shared_ptr<CConversionTask> task)
{
    SetEncoderLibraryName(library);
    const bool ended = harness.Run(std::move(task));
    SetEncoderLibraryName(nullptr);
    return ended;
}

TEST(EncoderFaults, AChunkFailingMidStreamClosesOnceWithoutFlushOrTag)
{
    StandinEncoderControl* control = Control(kStandin);
    ASSERT_NE(control, nullptr);
    control->Reset();
    control->failChunk = 5;
    control->chunkError = 7;
    TempDir dir;
    ConversionHarness harness;
    ASSERT_TRUE(RunOn(harness, kStandin, harness.Task(Source(), dir / "chunk.mp3", 2, 44100, 88200)));

    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"beEncodeChunk() failed (7)"});
    // Call 5 is the one told to fail, so exactly 5 shows both that the failure was reached and
    // that encoding stopped there.
    EXPECT_EQ(control->chunkCalls, 5) << "no chunk after the failure";
    EXPECT_EQ(control->closeCalls, 1);
    EXPECT_EQ(control->deinitCalls, 0) << "no flush";
    EXPECT_EQ(control->tagCalls, 0) << "no tag";
    EXPECT_TRUE(harness.Outcome().encoderEnded);
    // The source lies outside this folder, so anything found here would be output.
    EXPECT_TRUE(FolderEmpty(dir)) << "nothing half-written stays";
}

TEST(EncoderFaults, AFailingFlushClosesTheStreamAndLeavesNoTaggedFile)
{
    StandinEncoderControl* control = Control(kStandin);
    ASSERT_NE(control, nullptr);
    control->Reset();
    control->exitError = 9;
    TempDir dir;
    ConversionHarness harness;
    ASSERT_TRUE(RunOn(harness, kStandin, harness.Task(Source(), dir / "exit.mp3", 2, 44100, 88200)));

    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"beExitStream failed (9)"});
    EXPECT_EQ(control->deinitCalls, 1);
    EXPECT_EQ(control->closeCalls, 1);
    EXPECT_EQ(control->tagCalls, 0) << "no tag";
    EXPECT_TRUE(FolderEmpty(dir));
}

TEST(EncoderFaults, WithoutInfoTagEntryTheVbrHeaderEntryTagsTheFile)
{
    StandinEncoderControl* control = Control(kStandinWithoutInfoTag);
    ASSERT_NE(control, nullptr);
    control->Reset();
    TempDir dir;
    const std::string destination = dir / "vbr.mp3";
    ConversionHarness harness;
    ASSERT_TRUE(RunOn(harness, kStandinWithoutInfoTag, harness.Task(Source(), destination, 2, 44100, 88200)));

    // m_running stays true after a success; the failing runs in the other tests leave it false.
    EXPECT_TRUE(harness.State().m_running);
    EXPECT_TRUE(harness.LinesAt(LogError).empty());
    EXPECT_EQ(control->tagCalls, 1);
    const Mp3Summary mp3 = ReadMp3Frames(destination);
    EXPECT_TRUE(mp3.intact && mp3.infoTag);
    // Two seconds at 44100 Hz are 88200 samples per channel; the decoded length may differ by one
    // frame of 1152.
    EXPECT_LE(std::labs(DecodedMp3Frames(destination) - 88200L), 1152L);
}

// A full disk can refuse the Info frame too; the real library cannot be made to, since it
// writes over bytes the file already has.
TEST(EncoderFaults, AnInfoFrameThatCannotBeWrittenFailsTheFile)
{
    // Each library tags through a different entry, so both paths must report the error alike.
    for (const char* library : {kStandin, kStandinWithoutInfoTag}) {
        SCOPED_TRACE(library);
        StandinEncoderControl* control = Control(library);
        ASSERT_NE(control, nullptr);
        control->Reset();
        control->tagError = 2;
        // The second expected log line is the system's text for this errno.
        control->tagErrno = ENOSPC;
        TempDir dir;
        ConversionHarness harness;
        ASSERT_TRUE(RunOn(harness, library, harness.Task(Source(), dir / "info.mp3", 2, 44100, 88200)));

        EXPECT_FALSE(harness.State().m_running);
        EXPECT_EQ(harness.LinesAt(LogError),
                  (std::vector<std::string>{"Output file write error", "No space left on device"}));
        EXPECT_EQ(control->tagCalls, 1);
        EXPECT_TRUE(FolderEmpty(dir)) << "no MP3 and no part file";
    }
}

} // namespace
