#include "cli_runner.h"

#include "fixtures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

namespace fs = std::filesystem;

// The files below a folder, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& folder)
{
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
            fs::create_directories(fs::path(Home() + "/" + name).parent_path());
            ASSERT_FALSE(MakeAacMp4(Home() + "/" + name, short_).empty()) << name;
        }
        const CliResult first = cli.Run(Args({"--tree"}));
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(SortedLines(first.out), (std::vector<std::string>{out + "/album one/01 a.mp3", out + "/live/set/02 b.mp3",
                                                                      out + "/single.mp3", out + "/top.mp3"}));
    }

    std::string Home() const { return cli.Home(); }

    std::vector<std::string> Args(std::vector<std::string> options) const
    {
        for (const std::string& arg : {std::string("-o"), out, Home() + "/rock", Home() + "/jazz/", Home() + "/single.mp4"})
            options.push_back(arg);
        return options;
    }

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
    const std::string flat = Home() + "/flat";

    const CliResult r = cli.Run({"-o", flat, Home() + "/rock", Home() + "/jazz"});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesBelow(flat), (std::set<std::string>{"01 a.mp3", "top.mp3", "02 b.mp3"}));
}

} // namespace
