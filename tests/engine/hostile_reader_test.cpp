// A reader taken over by its file may lie in every way its records allow: it still spoils
// only that file. It signals no other process, sends no more audio than the file holds
// and no less, keeps a pace, and its messages reach the log only as its own.
#include "conversion_harness.h"
#include "signal_counter.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Builds the full error line, so a test pins the source path and the cause together.
std::string ReaderLine(const std::string& source, const std::string& cause)
{
    return "File Error: reading " + source + " stopped the decoder (" + cause + "); the file was not converted";
}

TEST(HostileReader, ALyingSignallingOrStalledReaderFailsOnlyItsFile)
{
    TempDir dir;
    const struct {
        const char* marker;
        const char* cause;
    } cases[] = {
        {"READER-FLOOD", "it sent more audio than the file holds"},
        {"READER-TWICE", "it sent more audio than the file holds"},
        {"READER-HALF", "it sent less audio than the file holds"},
        {"READER-EARLY-END", "it sent less audio than the file holds"},
        {"READER-TRICKLE", "no answer for 1 second"},
        {"READER-STOP", "no answer for 1 second"},
        {"READER-TGKILL-PARENT", "a forbidden system call"},
        {"READER-KILL-PARENT", "a forbidden system call"},
    };
    SignalCounter terms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        const std::string source = MarkedSource(dir / (std::string(c.marker) + ".mp4"), c.marker);
        ConversionHarness harness;
        auto task = harness.Task(source, dir / (std::string(c.marker) + ".mp3"), 2, 44100);
        StandInReader standIn(1000);
        ASSERT_TRUE(harness.Run(task));
        EXPECT_FALSE(harness.Outcome().converted);
        // A reader can fail before the effects thread has begun, so its end is required only if it
        // started.
        EXPECT_TRUE(harness.Outcome().effectsEnded || !harness.Outcome().effectsStarted) << "every thread ends";
        // Comparing the whole list also proves that the failure is logged once, with no second
        // error after it.
        EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{ReaderLine(source, c.cause)});
    }
    EXPECT_EQ(terms.Received(), 0) << "no reader signalled the program";
    // The sources lie in the same folder, so the check goes by extension instead of expecting an
    // empty folder; a leftover MP3 or part file fails it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".mp4") << "nothing is left of " << entry.path();

    // The program goes on: the next file converts whole.
    const std::string good = MarkedSource(dir / "good.mp4", "nothing to see");
    ConversionHarness harness;
    auto task = harness.Task(good, dir / "good.mp3", 2, 44100);
    StandInReader standIn(1000);
    ASSERT_TRUE(harness.Run(task));
    EXPECT_TRUE(harness.Outcome().converted);
    EXPECT_TRUE(task->OutputKept());
    // Three seconds at 44100 Hz are 132300 samples; two frames, 2304 samples, are allowed either
    // way.
    EXPECT_LE(std::labs(DecodedMp3Frames(dir / "good.mp3") - 3 * 44100), 2 * 1152);
}

// The reader writes text of its own while it delivers good audio, so the file must convert and the
// text must appear as warnings.
TEST(HostileReader, WhatAReaderWritesIsShownAsItsOwnCleanedLines)
{
    TempDir dir;
    const std::string source = MarkedSource(dir / "forge.mp4", "READER-FORGE");
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "forge.mp3", 2, 44100);
    StandInReader standIn;
    ASSERT_TRUE(harness.Run(task));
    EXPECT_TRUE(harness.Outcome().converted) << "talking spoils nothing";
    const std::string from = "The reader of " + source + " wrote: ";
    // Text posing as a status message stays behind the prefix that names its source. Escape
    // sequences keep their printable part, such as [2J, but a question mark replaces the control
    // character, so a terminal showing the log does not act on them.
    EXPECT_EQ(harness.LinesAt(LogWarning),
              (std::vector<std::string>{from + "Converting status: OK.", from + "?[2J?]0;owned?Done?"}));
    // Looks at the lines of every level, not just the warnings, for the escape character.
    for (const LogLine& line : harness.Logs())
        EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
}

} // namespace
