#include "cli_runner.h"

#include "fixtures.h"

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
    EXPECT_TRUE(Logged(r, "Output file write error")) << r.err;
    EXPECT_TRUE(Logged(r, "Converting status: ERROR."));
    EXPECT_EQ(r.out, "") << "an unfinished MP3 is not listed";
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

// The size of the file being written into folder: it carries a hidden ".part" name until
// its task ends.
uintmax_t UnfinishedBytes(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' && name.ends_with(".part"))
            return entry.file_size(ec);
    }
    return 0;
}

// Ctrl+C, SIGTERM and SIGHUP all cancel: the MP3 being written is closed and tagged,
// and the exit status is 128 + the signal number.
TEST_F(Faults, SignalsMidFileCloseTheMp3AndExitWith128PlusTheSignal)
{
    AacFixture longer;
    longer.seconds = 60;
    const std::string first = MakeAacMp4(cli.Home() + "/long.mp4", longer);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string folder = out + "/" + std::to_string(signal);
        const std::string partial = folder + "/long.mp3";
        const pid_t pid = cli.Start({"-j", "1", "-o", folder, first, source});
        for (int waited = 0; waited < 60000 && UnfinishedBytes(folder) <= 32 * 1024; waited += 5)
            usleep(5000);
        kill(pid, signal);
        const CliResult r = cli.Finish(pid);

        EXPECT_EQ(r.status, 128 + signal) << r.err;
        EXPECT_TRUE(Logged(r, "tonvera-cli: cancelled"));
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(Logged(r, "Finished converting"));
        EXPECT_FALSE(Logged(r, "Source:  " + source + "."));
        const long frames = DecodedMp3Frames(partial);
        EXPECT_GT(frames, 0) << "closed and tagged";
        EXPECT_LT(frames, 60L * 44100);
    }
}

// Files converted at once: Ctrl+C stops them all, each MP3 begun is closed and tagged,
// and the log of each is still shown.
TEST_F(Faults, CtrlCStopsEveryFileConvertedAtOnce)
{
    AacFixture longer;
    longer.seconds = 60;
    const std::vector<std::string> sources = {MakeAacMp4(cli.Home() + "/one.mp4", longer),
                                              MakeAacMp4(cli.Home() + "/two.mp4", longer)};
    const std::string folder = out + "/both";
    const pid_t pid = cli.Start({"-j", "2", "-o", folder, sources[0], sources[1], source});
    auto bothBegun = [&] {
        int begun = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename();
            begun += name.ends_with(".part") && entry.file_size(ec) > 32 * 1024;
        }
        return begun == 2;
    };
    for (int waited = 0; waited < 60000 && !bothBegun(); waited += 5)
        usleep(5000);
    kill(pid, SIGINT);
    const CliResult r = cli.Finish(pid);

    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
    EXPECT_EQ(r.out, "");
    for (const std::string& mp4 : sources)
        EXPECT_TRUE(Logged(r, "Source:  " + mp4 + ".")) << "the log of a stopped file is kept";
    EXPECT_FALSE(Logged(r, "Source:  " + source + ".")) << "no file starts after the cancel";
    for (const char* name : {"/one.mp3", "/two.mp3"}) {
        const long frames = DecodedMp3Frames(folder + name);
        EXPECT_GT(frames, 0) << name << " closed and tagged";
        EXPECT_LT(frames, 60L * 44100) << name;
    }
}

} // namespace
