/*
 * Runs the command-line converter on a small tree of sources and compares the MP3 paths it leaves
 * on disk with the paths it prints. The fixture converts everything once with --tree before each
 * of its tests, so a test starts from a filled output folder and looks at what a further run adds,
 * skips or numbers. `layout` holds the expected paths relative to `out`. The band test at the end
 * stands apart from the fixture and compares measured sound levels instead of paths.
 */
#include "cli_runner.h"

#include "fixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

namespace fs = std::filesystem;

// The files below a folder, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& folder)
{
    // The sorted set makes comparisons independent of the iterator's order, which is unspecified.
    // Folders are not collected, so an empty folder would not show up in a comparison.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    }
    return files;
}

// Two libraries with nested folders and a file named directly, converted once with
// --tree into an output folder.
class CliTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        AacFixture short_;
        short_.seconds = 0.5;
        for (const char* name : {"rock/album one/01 a.mp4", "rock/top.m4a", "jazz/live/set/02 b.mp4", "single.mp4"}) {
            // The parent folders must exist before the source is written. Calling this again for a
            // folder that is already there, as for "rock" with top.m4a, is no error.
            fs::create_directories(fs::path(Home() + "/" + name).parent_path());
            ASSERT_FALSE(MakeAacMp4(Home() + "/" + name, short_).empty()) << name;
        }
        const CliResult first = cli.Run(Args({"--tree"}));
        ASSERT_EQ(first.status, 0) << first.err;
        // The named folder itself is not part of the result: rock/album one/01 a.mp4 becomes album
        // one/01 a.mp3 below `out`. Sorting keeps the order in which the run lists its files out
        // of the check.
        EXPECT_EQ(SortedLines(first.out), (std::vector<std::string>{out + "/album one/01 a.mp3", out + "/live/set/02 b.mp3",
                                                                      out + "/single.mp3", out + "/top.mp3"}));
    }

    std::string Home() const { return cli.Home(); }

    std::vector<std::string> Args(std::vector<std::string> options) const
    {
        // One folder is named without and one with a trailing slash, and both must give the same
        // kind of relative path.
        for (const std::string& arg : {std::string("-o"), out, Home() + "/rock", Home() + "/jazz/", Home() + "/single.mp4"})
            options.push_back(arg);
        return options;
    }

    // `cli` must be declared before `out`, whose initializer calls cli.Home(); members are
    // initialized in the order of their declaration.
    CliRunner cli;
    const std::string out = cli.Home() + "/out";
    const std::set<std::string> layout = {"album one/01 a.mp3", "top.mp3", "live/set/02 b.mp3", "single.mp3"};
};

TEST_F(CliTree, EachMp3LiesWhereItsSourceLiesBelowItsFolderAndAFileNamedDirectlyAtTheTop)
{
    EXPECT_EQ(FilesBelow(out), layout);
}

TEST_F(CliTree, SecondRunWithSkipExistingWritesNothingAndSucceeds)
{
    const CliResult again = cli.Run(Args({"--tree", "--skip-existing"}));

    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "") << "nothing was written, so nothing is listed";
    EXPECT_EQ(FilesBelow(out), layout);
    EXPECT_NE(again.err.find(out + "/live/set/02 b.mp3 exists already"), std::string::npos) << again.err;
}

TEST_F(CliTree, SkipExistingConvertsOnlyWhatIsMissing)
{
    fs::remove(out + "/live/set/02 b.mp3");
    // The folder goes together with its file, so the second run also has to create "album one"
    // again.
    fs::remove_all(out + "/album one");

    const CliResult again = cli.Run(Args({"--tree", "--skip-existing"}));

    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(SortedLines(again.out), (std::vector<std::string>{out + "/album one/01 a.mp3", out + "/live/set/02 b.mp3"}));
    EXPECT_EQ(FilesBelow(out), layout);
}

TEST_F(CliTree, SecondRunWithoutSkipExistingNumbersTheNewFiles)
{
    const CliResult again = cli.Run(Args({"--tree"}));

    EXPECT_EQ(again.status, 0) << again.err;
    std::set<std::string> doubled = layout;
    for (const char* name : {"album one/01 a (2).mp3", "top (2).mp3", "live/set/02 b (2).mp3", "single (2).mp3"})
        doubled.insert(name);
    EXPECT_EQ(FilesBelow(out), doubled);
}

TEST_F(CliTree, WithoutTreeEveryMp3GoesToTheOutputFolderItself)
{
    // `out` already holds the files of SetUp, so a folder of its own is needed to see just this
    // run's results.
    const std::string flat = Home() + "/flat";

    const CliResult r = cli.Run({"-o", flat, Home() + "/rock", Home() + "/jazz"});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesBelow(flat), (std::set<std::string>{"01 a.mp3", "top.mp3", "02 b.mp3"}));
}

// Config.ini's choices, as the desktop program's Options save them, act as the switches.
TEST_F(CliTree, ConfigIniKeepsTheTreeAndSkipsWhatExistsLikeTheSwitches)
{
    // One missing file makes both settings visible: the tree setting decides that it returns to
    // live/set, and the skip setting keeps the other three from being converted again under
    // numbered names.
    fs::remove(out + "/live/set/02 b.mp3");
    std::ofstream(cli.ConfigIni()) << "[OUTPUT]\nKeepFolderTree=1\nSkipExisting=1\n";

    const CliResult again = cli.Run(Args({}));

    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Lines(again.out), (std::vector<std::string>{out + "/live/set/02 b.mp3"}));
    EXPECT_EQ(FilesBelow(out), layout);
}

// --full-band leaves the band limit out, once or saved for good; by default a 12 kHz tone
// loses about 13 dB.
TEST(CliBand, FullBandKeepsA12kHzToneThatTheDefaultTakesDown)
{
    CliRunner cli;
    const std::string tone = MakeToneMp4(cli.Home() + "/tone.mp4", 12000);
    ASSERT_FALSE(tone.empty());
    const double sourceDb = MeanLevelDb(tone);

    // This run must come before the one with --save, which writes the full band into Config.ini
    // for the runs after it. The bitrate is the same in all three runs, so the band is what
    // differs.
    const CliResult speech = cli.Run({"-q", "-b", "320", "-o", cli.Home() + "/speech", tone});
    const CliResult full = cli.Run({"-q", "-b", "320", "--full-band", "--save", "-o", cli.Home() + "/full", tone});
    const CliResult saved = cli.Run({"-q", "-b", "320", "-o", cli.Home() + "/saved", tone});

    ASSERT_EQ(speech.status, 0) << speech.err;
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(saved.status, 0) << saved.err;
    // The limit of 9 dB leaves about 4 dB of room below the expected loss of 13 dB.
    EXPECT_LT(MeanLevelDb(cli.Home() + "/speech/tone.mp3"), sourceDb - 9.0);
    EXPECT_NEAR(MeanLevelDb(cli.Home() + "/full/tone.mp3"), sourceDb, 1.0);
    EXPECT_NEAR(MeanLevelDb(cli.Home() + "/saved/tone.mp3"), sourceDb, 1.0) << "FullBand=1 in Config.ini";
    EXPECT_NE(FileContents(cli.ConfigIni()).find("FullBand=1"), std::string::npos);
}

} // namespace
