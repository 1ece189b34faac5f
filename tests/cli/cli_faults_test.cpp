#include "cli_runner.h"

#include "fixtures.h"
#include "tagged_mp4.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A source and an MP3 that already sits in the output folder; neither may change.
struct Faults : ::testing::Test {
    CliRunner cli;
    std::string out = cli.Home() + "/out";
    std::string source, sourceBytes;
    std::string existing = out + "/tone.mp3";

    void SetUp() override
    {
        AacFixture fixture;
        fixture.seconds = 20;
        source = MakeAacMp4(cli.Home() + "/tone.mp4", fixture);
        ASSERT_FALSE(source.empty());
        sourceBytes = FileContents(source);
        std::filesystem::create_directories(out);
        std::ofstream(existing) << "an older MP3";
    }
    void TearDown() override
    {
        EXPECT_EQ(FileContents(source), sourceBytes) << "the source is never changed";
        EXPECT_EQ(FileContents(existing), "an older MP3") << "an existing MP3 is never overwritten";
    }
    bool Logged(const CliResult& r, const std::string& line) { return r.err.find(line) != std::string::npos; }
};

// Polls until `count` files are in progress in folder; false when they are not in a minute.
bool InProgress(const std::string& folder, int count)
{
    for (int waited = 0; waited < 60000; waited += 5) {
        if (PartFiles(folder, 32 * 1024 + 1) >= count)
            return true;
        usleep(5000);
    }
    return false;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// True when the log has line `first` and right after it `second` (each after its time).
bool LoggedThen(const CliResult& r, const std::string& first, const std::string& second)
{
    const std::vector<std::string> lines = Lines(r.err);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].ends_with(" " + first) && lines[i + 1].ends_with(" " + second))
            return true;
    }
    return false;
}

TEST_F(Faults, AnOutputFolderThatIsAFile)
{
    std::ofstream(out + "/taken") << "a file";
    const CliResult r = cli.Run({"-o", out + "/taken", source});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Logged(r, "Fail to create folder " + out + "/taken !")) << r.err;
    EXPECT_FALSE(Logged(r, "Converting status")) << "no task started";
    EXPECT_EQ(r.out, "");
}

TEST_F(Faults, AnOutputFolderNobodyMayWriteTo)
{
    // Root writes through permissions; /proc refuses new files to everyone.
    std::string locked = "/proc";
    if (geteuid() != 0) {
        locked = cli.Home() + "/locked";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    const CliResult r = cli.Run({"-o", locked, source});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Logged(r, "Error creating file " + locked + "/tone.mp3")) << r.err;
    EXPECT_TRUE(Logged(r, "Converting status: ERROR."));
    EXPECT_EQ(r.out, "");
}

TEST_F(Faults, AWriteThatFailsMidway)
{
    const CliResult r = cli.Run({"-o", out, source}, 64 * 1024);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(LoggedThen(r, "Output file write error", "File too large")) << r.err;
    EXPECT_TRUE(Logged(r, "Converting status: ERROR."));
    EXPECT_EQ(r.out, "") << "an unfinished MP3 is not listed";
    EXPECT_EQ(Names(out), std::vector<std::string>{"tone.mp3"}) << "no part file";
}

TEST_F(Faults, ASourceDeletedBetweenProbingAndConverting)
{
    AacFixture longer;
    longer.seconds = 60;
    const std::string first = MakeAacMp4(cli.Home() + "/first.mp4", longer);
    const std::string doomed = cli.Home() + "/doomed.mp4";
    std::filesystem::copy_file(source, doomed);
    // One file at a time: the doomed one is next when it disappears.
    const pid_t pid = cli.Start({"-j", "1", "-o", out, first, doomed, source});
    for (int waited = 0; waited < 60000 && cli.ErrorSoFar().find("Start a new converting task.") == std::string::npos; waited += 5)
        usleep(5000);
    std::filesystem::remove(doomed);
    const CliResult r = cli.Finish(pid);

    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Logged(r, "File Error: No such file or directory")) << r.err;
    EXPECT_TRUE(Logged(r, "Converting status: ERROR."));
    EXPECT_EQ(r.out, out + "/first.mp3\n");
    EXPECT_FALSE(Logged(r, "Source:  " + source + ".")) << "the batch stops at the failed task";
}

// A damaged file among others: by default it stops the batch; with --keep-going, or
// When a File Fails set to go on in Config.ini, every other file is converted, and the
// end names the damaged file and the unreadable one with their reasons.
TEST_F(Faults, ADamagedFileStopsTheBatchUnlessToldToGoOn)
{
    AacFixture indexFirst;
    indexFirst.moovFirst = true;
    const std::string damaged = cli.Home() + "/damaged.mp4";
    std::filesystem::copy_file(MakeAacMp4(cli.Home() + "/whole.mp4", indexFirst), damaged);
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) / 2);
    const std::string after = MakeAacMp4(cli.Home() + "/after.mp4", AacFixture{});
    const std::string notVideo = cli.Home() + "/notavideo.mp4";
    std::ofstream(notVideo) << "no video at all";
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* config;
        bool goesOn;
    } cases[] = {
        {"default", {}, "", false},
        {"--keep-going", {"--keep-going"}, "", true},
        {"Config.ini", {}, "[BATCH]\nWhenFileFails=1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = out + "/" + c.name;
        std::filesystem::create_directories(cli.Home() + "/config/Tonvera");
        std::ofstream(cli.ConfigIni(), std::ios::trunc) << c.config;
        std::vector<std::string> args = c.options;
        for (const std::string& arg : {std::string("-j"), std::string("1"), std::string("-o"), folder, damaged, after, notVideo})
            args.push_back(arg);
        const CliResult r = cli.Run(args);

        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Logged(r, "Failed: " + damaged + " (")) << r.err;
        EXPECT_EQ(r.out, c.goesOn ? folder + "/after.mp3\n" : "");
        EXPECT_EQ(Logged(r, "Skipped: " + after + " (the batch stopped before this file)"), !c.goesOn);
        EXPECT_TRUE(Logged(r, "Skipped: " + notVideo + " (not an MP4 file)"));
        EXPECT_EQ(Logged(r, "Finished converting, 1 of 3 files converted"), c.goesOn);
    }
}

// Ctrl+C, SIGTERM and SIGHUP all cancel: the MP3 being written goes, as a failed one
// does, and the exit status is 128 + the signal number.
TEST_F(Faults, SignalsMidFileLeaveNoMp3AndExitWith128PlusTheSignal)
{
    AacFixture longer;
    longer.seconds = 60;
    const std::string first = MakeAacMp4(cli.Home() + "/long.mp4", longer);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string folder = out + "/" + std::to_string(signal);
        const pid_t pid = cli.Start({"-j", "1", "-o", folder, first, source});
        ASSERT_TRUE(InProgress(folder, 1));
        kill(pid, signal);
        const CliResult r = cli.Finish(pid);

        EXPECT_EQ(r.status, 128 + signal) << r.err;
        EXPECT_TRUE(Logged(r, "tonvera-cli: cancelled"));
        EXPECT_TRUE(Logged(r, first + ": not converted (cancelled)")) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(Logged(r, "Finished converting"));
        EXPECT_FALSE(Logged(r, "Source:  " + source + "."));
        EXPECT_TRUE(Names(folder).empty()) << "no shortened MP3 and no part file";
    }
}

// Files converted at once: a signal stops them all, none of them leaves a file behind,
// and the log of each is still shown.
TEST_F(Faults, SignalsStopEveryFileConvertedAtOnceAndLeaveNothingUnfinished)
{
    AacFixture longer;
    longer.seconds = 60;
    std::vector<std::string> sources;
    for (const char* name : {"one", "two", "three", "four", "five"})
        sources.push_back(MakeAacMp4(cli.Home() + "/" + name + ".mp4", longer));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string folder = out + "/at-once-" + std::to_string(signal);
        std::vector<std::string> args = {"-j", "4", "-o", folder};
        args.insert(args.end(), sources.begin(), sources.end());
        const pid_t pid = cli.Start(args);
        ASSERT_TRUE(InProgress(folder, 4));
        kill(pid, signal);
        const CliResult r = cli.Finish(pid);

        EXPECT_EQ(r.status, 128 + signal) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Names(folder).empty()) << "no shortened MP3 and no part file";
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(Logged(r, "Source:  " + sources[i] + ".")) << "the log of a stopped file is kept";
            EXPECT_TRUE(Logged(r, sources[i] + ": not converted (cancelled)")) << r.err;
        }
        EXPECT_FALSE(Logged(r, "Source:  " + sources[4] + ".")) << "no file starts after the cancel";
    }
}

// A full disk: the MP3 of a source with a cover goes, and the log says why. A tmpfs of
// 64 KiB, mounted where only this run sees it, is the disk.
TEST_F(Faults, AFullDiskLeavesNoFileAndGivesTheReason)
{
    static const char* const kMountThenRun = "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" || exit 125\n"
                                             "folder=$2 listing=$3\n"
                                             "shift 3\n"
                                             "\"$@\"\n"
                                             "status=$?\n"
                                             "ls -A \"$folder\" > \"$listing\"\n"
                                             "exit $status\n";
    const std::string full = out + "/full";
    const std::string listing = cli.Home() + "/listing";
    std::filesystem::create_directories(full);
    const std::vector<std::string> wrapper = {"unshare", "-m", "sh", "-c", kMountThenRun, "sh", "64k", full, listing};
    std::string probe;
    for (const std::string& word : wrapper)
        probe += ShellQuote(word) + " ";
    if (RunCommand(probe + "true 2>/dev/null").status != 0)
        GTEST_SKIP() << "no file system can be mounted here; AWriteThatFailsMidway covers a write that fails";
    AacFixture audio;
    audio.seconds = 20;
    const std::string covered = MakeTagged(cli.Home(), "covered.mp4", "-metadata title=Covered", 1, audio);
    ASSERT_FALSE(covered.empty());

    cli.SetWrapper(wrapper);
    const CliResult r = cli.Run({"-o", full, covered});

    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "") << "an unfinished MP3 is not listed";
    EXPECT_TRUE(LoggedThen(r, "Output file write error", "No space left on device")) << r.err;
    EXPECT_TRUE(Logged(r, "Converting status: ERROR."));
    EXPECT_EQ(FileContents(listing), "") << "no MP3 and no part file";
}

// A run that was killed leaves its part file; the next run into the folder removes it,
// and never the file of a run that is still writing.
TEST_F(Faults, TheNextRunRemovesThePartFileOfAKilledRun)
{
    AacFixture longer;
    longer.seconds = 60;
    const std::string first = MakeAacMp4(cli.Home() + "/long.mp4", longer);
    const std::string folder = out + "/killed";
    CliRunner living;
    const pid_t writing = living.Start({"-j", "1", "-o", folder, first});
    ASSERT_TRUE(InProgress(folder, 1));
    // Stopped mid-file, it holds its part file for as long as the test needs.
    kill(writing, SIGSTOP);
    CliRunner killed;
    const pid_t dead = killed.Start({"-j", "1", "-o", folder, first});
    ASSERT_TRUE(InProgress(folder, 2));
    kill(dead, SIGKILL);
    killed.Finish(dead);
    const CliResult r = cli.Run({"-o", folder, source});
    const int left = PartFiles(folder, 1);
    kill(writing, SIGKILL);
    living.Finish(writing);

    EXPECT_EQ(left, 1) << "the living run's part file stays";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Logged(r, "Removed an unfinished file that an earlier run left in " + folder + "/.")) << r.err;
    EXPECT_EQ(Names(folder).size(), 2u) << "the MP3 and the part file of the run killed last";
}

} // namespace
