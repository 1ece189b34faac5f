/*
 * Converts into temporary folders and checks which files remain, under which names and with which
 * log lines. An MP3 grows in a part file and gets its final name only at the end, so the tests
 * step in before, during and after that moment: they abandon the task, take the name, cut the
 * source short or limit the file size. Whatever happens, the folder may hold only a finished MP3
 * and files the test put there itself.
 */
#include "conversion_harness.h"
#include "file_events.h"
#include "mp3_frames.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets only the length; everything else, the channel count included, stays at the fixture's
// defaults.
AacFixture Stereo(double seconds)
{
    AacFixture f;
    f.seconds = seconds;
    return f;
}

// The directory is listed in no fixed order, so the names are sorted for comparison. Names that
// begin with a dot are listed too, which is how a leftover part file would show.
std::vector<std::string> Names(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool AnyLineStartsWith(const std::vector<std::string>& lines, const std::string& start)
{
    // Searching backwards from position 0 can match only at the start of the line.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST(OutputFile, AConvertedFileLeavesOnlyItsFinalName)
{
    TempDir dir;
    const std::string source = Fixture("output-stereo.mp4", Stereo(1));
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "song.mp3", 2, 44100, 44100);
    ASSERT_TRUE(harness.Run(task));
    EXPECT_TRUE(harness.State().m_running);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"song.mp3"});
    EXPECT_TRUE(ReadMp3Frames(dir / "song.mp3").infoTag);
    EXPECT_TRUE(task->OutputKept());
    EXPECT_FALSE(task->AbandonOutput()) << "a task whose MP3 has its name is no longer abandoned";
}

// A crash just after the rename must not leave a short MP3 under the final name: the
// part file is synced before it is named.
TEST(OutputFile, TheMp3IsOnTheDiskBeforeItTakesItsName)
{
    TempDir dir;
    const std::string source = Fixture("output-stereo.mp4", Stereo(1));
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "synced.mp3", 2, 44100, 44100);
    // Created after the source fixture, so that writing the fixture leaves no events in the list.
    FileEventRecorder recorder;
    ASSERT_TRUE(harness.Run(task));
    struct stat info {};
    // The inode found under the final name identifies the MP3 in the events, including those from
    // when it was still a part file.
    ASSERT_EQ(stat((dir / "synced.mp3").c_str(), &info), 0);
    const std::vector<FileEvent> events = recorder.Events();
    const auto ofMp3 = [&](FileEvent::Kind kind) {
        return [&, kind](const FileEvent& e) { return e.kind == kind && e.inode == info.st_ino; };
    };
    // Searching from the end finds the last naming. The next search continues from there towards
    // older events, so it accepts only an earlier sync: sync then name passes, name then sync
    // fails.
    const auto named = std::find_if(events.rbegin(), events.rend(), ofMp3(FileEvent::kName));
    ASSERT_NE(named, events.rend()) << "the final name was given";
    EXPECT_NE(std::find_if(named, events.rend(), ofMp3(FileEvent::kSync)), events.rend())
        << "no sync of the MP3 before its final name";
}

// The batch gave up on the task while the encoder still ran: whatever the encoder does
// afterwards, its MP3 never takes a final name.
TEST(OutputFile, AnAbandonedTaskNeverRenamesItsMp3)
{
    TempDir dir;
    const std::string source = Fixture("output-long.mp4", Stereo(10));
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "abandoned.mp3", 2, 44100, 10 * 88200);
    harness.Start(task);
    // Waits for the first progress, so that the task is abandoned with the encoder at work; the
    // ten-second source leaves it plenty to do.
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.State().m_fileDone > 0; }));
    // True means that the task gave up its output before the MP3 had its name; after the naming
    // the answer is false, as the first test shows.
    ASSERT_TRUE(task->AbandonOutput());
    ASSERT_TRUE(harness.Finish());

    // Ten seconds of 44100 Hz stereo are 882000 samples over both channels. The full count shows
    // that abandoning drops the output without stopping the encoder.
    EXPECT_EQ(harness.State().m_fileDone, 10u * 88200) << "the encoder went on to the end";
    EXPECT_TRUE(Names(dir).empty()) << "no MP3 and no part file";
    EXPECT_FALSE(task->OutputKept());
    EXPECT_TRUE(harness.LinesAt(LogError).empty());
}

TEST(OutputFile, ANameTakenWhileTheTaskRanGoesToTheNextFreeName)
{
    TempDir dir;
    const std::string source = Fixture("output-stereo.mp4", Stereo(1));
    const std::string destination = dir / "song.mp3";
    ConversionHarness harness;
    // The task is made while the name is still free, so the clash can come to light only during
    // the run.
    auto task = harness.Task(source, destination, 2, 44100, 44100);
    // Another program creates the file after the batch chose the name.
    WriteWholeFile(destination, "someone else's file");
    ASSERT_TRUE(harness.Run(task));

    EXPECT_TRUE(harness.State().m_running) << "a taken name is no failure";
    EXPECT_EQ(ReadWholeFile(destination), "someone else's file");
    // The task takes over the name really used, so later readers of m_destination find the MP3 and
    // not the other program's file.
    EXPECT_EQ(task->m_destination, dir / "song (2).mp3");
    const Mp3Summary mp3 = ReadMp3Frames(dir / "song (2).mp3");
    EXPECT_TRUE(mp3.intact && mp3.infoTag);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"song (2).mp3", "song.mp3"}));
    EXPECT_TRUE(AnyLineStartsWith(harness.LinesAt(LogWarning), destination + " was taken meanwhile"));
}

// The index in front, the media data cut short: decoding fails after the encoder began.
TEST(OutputFile, AFailedTaskRemovesItsUnfinishedFileAndSaysSo)
{
    TempDir dir;
    AacFixture indexFirst = Stereo(4);
    indexFirst.moovFirst = true;
    const std::string whole = ReadWholeFile(Fixture("output-index-first.mp4", indexFirst));
    const std::string source = dir / "truncated.mp4";
    // Keeping the first two thirds leaves the index whole and cuts only media data, so the file
    // opens normally and fails later.
    WriteWholeFile(source, whole.substr(0, whole.size() * 2 / 3));
    ConversionHarness harness;
    ASSERT_TRUE(harness.Run(harness.Task(source, dir / "truncated.mp3", 2, 44100, 4 * 88200)));

    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"Reading from MP4 file failed."});
    EXPECT_EQ(Names(dir), std::vector<std::string>{"truncated.mp4"}) << "no MP3, no part file";
    // Only the start of the line is compared, because the part file's name goes on after this dot.
    EXPECT_TRUE(AnyLineStartsWith(harness.LinesAt(LogWarning), "Removed the unfinished file " + dir.path() + "/.truncated.mp3."));
}

// A file size limit (as "ulimit -f" sets) makes a write come up short half-way.
TEST(OutputFile, AWriteErrorLeavesNoFileAndNoTag)
{
    TempDir dir;
    const std::string source = Fixture("output-long.mp4", Stereo(10));
    // The fixture must be written before the limit is set, since the limit applies to every file
    // this process writes.
    ASSERT_FALSE(source.empty());
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "limited.mp3", 2, 44100, 10 * 88200);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // privileges.
    limited.rlim_cur = 20000;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write fails with EFBIG instead, whose text is the second expected log line.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and asserted only after the limit and the handler are restored, because a
    // failed assertion leaves the test at once and both settings would carry over into later
    // tests.
    const bool ended = harness.Run(task);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ended);

    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), (std::vector<std::string>{"Output file write error", "File too large"}));
    EXPECT_TRUE(Names(dir).empty()) << "nothing half-written stays behind";
}

} // namespace
