// A reader process that dies, overruns its memory or falls silent fails its one file,
// with the cause in the line, and leaves no file behind. The stand-in reader fails on a
// marker in the source.
#include "conversion_harness.h"
#include "engine/reader_process.h"
#include "library/media_probe.h"
#include "platform/child_process.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ReaderFailure, ADeadOversizedOrSilentReaderFailsOnlyItsFileWithTheCause)
{
    TempDir dir;
    const struct {
        const char* marker;
        const char* cause;
    } cases[] = {
        {"READER-CRASH", "segmentation fault"},
        {"READER-HOG", "out of memory"},
        {"READER-SPIN", "no answer for 1 second"},
        {"READER-MIDWAY", "segmentation fault"},
        {"READER-LIE", "it sent a damaged record"},
        {"READER-ALIEN", "it sent a damaged record"},
        {"READER-BLOAT", "it sent a damaged record"},
        // Done, a reader is given a moment to exit and is then ended: one that lingers
        // never holds the file (or a cancel) until its CPU time runs out.
        {"READER-LINGER", "killed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        // Without a bound on its address space (which the sanitizers need unbounded), a
        // reader that allocates without end would take the machine's memory.
        if (kSanitizedBuild && std::string(c.marker) == "READER-HOG")
            continue;
        const std::string source = MarkedSource(dir / (std::string(c.marker) + ".mp4"), c.marker);
        const std::string sourceBefore = ReadWholeFile(source);
        ConversionHarness harness;
        auto task = harness.Task(source, dir / (std::string(c.marker) + ".mp3"), 2, 44100);
        StandInReader standIn(1000);
        ASSERT_TRUE(harness.Run(task));
        EXPECT_FALSE(harness.Outcome().converted);
        EXPECT_FALSE(harness.State().m_running);
        EXPECT_TRUE(harness.Outcome().effectsEnded || !harness.Outcome().effectsStarted) << "every thread ends";
        EXPECT_EQ(harness.LinesAt(LogError),
                  std::vector<std::string>{"File Error: reading " + source + " stopped the decoder (" + c.cause +
                                           "); the file was not converted"});
        EXPECT_EQ(ReadWholeFile(source), sourceBefore);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".mp4") << "nothing is left of " << entry.path();
}

// The tag library is the part of the reader a file most easily crashes: a reader that
// dies while it reads the tags is started again without them, and the file converts.
TEST(ReaderFailure, AReaderThatDiesReadingTheTagsCostsTheTagsNotTheFile)
{
    TempDir dir;
    const std::string source = MarkedSource(dir / "tags.mp4", "READER-TAGCRASH");
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "tags.mp3", 2, 44100);
    StandInReader standIn(1000);
    ASSERT_TRUE(harness.Run(task));
    EXPECT_TRUE(harness.Outcome().converted);
    EXPECT_TRUE(harness.LinesAt(LogError).empty());
    EXPECT_EQ(harness.LinesAt(LogWarning),
              std::vector<std::string>{"The tags of " + source +
                                       " cannot be read (the reader stopped: segmentation fault); they are left out."});
    EXPECT_TRUE(std::filesystem::exists(dir / "tags.mp3"));
}

TEST(ReaderFailure, AProbeWhoseReaderDiedMarksOnlyThatFileUnreadable)
{
    TempDir dir;
    const std::string good = MarkedSource(dir / "good.mp4", "nothing to see");
    const std::string crash = MarkedSource(dir / "crash.mp4", "READER-CRASH");
    StandInReader standIn(1000);
    // A thread of its own, as a load has: its first probe starts the stand-in.
    std::thread load([&] {
        for (const std::string& path : {good, crash, good}) {
            FileEntry entry;
            ProbeStatus status;
            const bool probed = ProbeMediaFile(path, entry, nullptr, &status);
            if (path == crash) {
                EXPECT_FALSE(probed);
                EXPECT_NE(entry.unreadable, 0);
                EXPECT_EQ(ProbeFailureText(status), "reading it stopped the reader (segmentation fault)");
            } else {
                EXPECT_TRUE(probed) << "a fresh reader takes the next file";
                EXPECT_EQ(entry.channels, 2u);
            }
        }
    });
    load.join();
}

TEST(ReaderFailure, EachProbeAnswerBelongsToItsFile)
{
    TempDir dir;
    const std::string good = MarkedSource(dir / "good.mp4", "nothing to see");
    // Its reader answers it rightly, then sends a probe record of a 22050 Hz mono file.
    const std::string extra = MarkedSource(dir / "extra.mp4", "READER-EXTRA");
    StandInReader standIn(1000);
    std::thread load([&] {
        for (const std::string& path : {extra, good, good, extra, good}) {
            FileEntry entry;
            ProbeStatus status;
            EXPECT_TRUE(ProbeMediaFile(path, entry, nullptr, &status)) << ProbeFailureText(status);
            EXPECT_EQ(entry.sampleRate, 44100u) << path;
            EXPECT_EQ(entry.channels, 2u) << path;
        }
    });
    load.join();
}

// Conversion readers come from one spawner; when it dies, the next file is read all the
// same, by a reader of a new spawner, and the log does not mention it.
TEST(ReaderSpawner, ASpawnerThatDiedCostsNoFile)
{
    TempDir dir;
    AacFixture fixture;
    fixture.seconds = 1;
    const std::string source = Fixture("spawner-source.mp4", fixture);
    ASSERT_FALSE(source.empty());
    int spawner = -1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ConversionHarness harness;
        auto task = harness.Task(source, dir / ("out" + std::to_string(round) + ".mp3"), 2, 44100);
        ASSERT_TRUE(harness.Run(task));
        EXPECT_TRUE(harness.Outcome().converted);
        EXPECT_TRUE(harness.LinesAt(LogError).empty());
        EXPECT_TRUE(harness.LinesAt(LogWarning).empty());
        const int now = ReaderSpawnerId();
        ASSERT_GT(now, 0);
        if (round == 1) {
            EXPECT_EQ(now, spawner) << "one spawner serves every file";
        }
        if (round == 2) {
            EXPECT_NE(now, spawner) << "the dead spawner was replaced";
        }
        spawner = now;
        if (round == 1)
            EndReaderSpawner();
    }
}

} // namespace
