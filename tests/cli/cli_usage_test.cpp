/*
 * Checks how the command-line converter answers through its exit status, its error text and its
 * standard output, and what it keeps in Config.ini. Runs of one CliRunner share that file, which
 * is how a --save in one run reaches the next, so the order of runs within a test matters. Wrong
 * command lines and runs without a readable file are expected to exit with 2, and a failed save
 * with 1. Where files are really converted, the MP3 is probed to show that the settings took
 * effect.
 */
#include "cli_runner.h"

#include "fixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(CliUsage, BadCommandLinesExitWithTwoAndSayWhy)
{
    // `says` is a fragment to be found somewhere in the error text, not the whole message. The
    // rows cover values given apart ("-j", "0") and attached ("-j65"), and both sides of the
    // range: 0 and 65 are refused, 1 and 64 are accepted.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"-b", "100", "x.mp4"}, "valid values: 8 16 24 32 40 48 56 64 80 96 112 128 160 192 224 256 320"},
        {{"-b", "128k", "x.mp4"}, "invalid bitrate '128k'"},
        {{"-r", "48000", "x.mp4"}, "valid values: auto 8000 11025 12000 16000 22050 24000 32000 44100"},
        {{"-r", "0", "x.mp4"}, "invalid frequency '0'"},
        {{"-c", "surround", "x.mp4"}, "valid values: auto mono stereo joint"},
        {{"-j", "0", "x.mp4"}, "invalid number of files at once '0' (-j); valid values: 1 to 64"},
        {{"-j65", "x.mp4"}, "invalid number of files at once '65'"},
        {{"-j", "two", "x.mp4"}, "invalid number of files at once 'two'"},
        // The limits themselves are taken: the run goes on to the (missing) file.
        {{"-j", "1", "x.mp4"}, "no readable file to convert"},
        {{"-j64", "x.mp4"}, "no readable file to convert"},
        {{"-x", "x.mp4"}, "unknown option '-x'"},
        {{"x.mp4", "-o"}, "option '-o' needs a value"},
        {{"-o", "", "x.mp4"}, "must not be empty"},
        {{}, "no FILE or FOLDER given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // A new runner for each row keeps one command line from influencing the next.
        CliRunner cli;
        const CliResult r = cli.Run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliUsage, HelpAndVersion)
{
    CliRunner cli;
    const CliResult version = cli.Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tonvera-cli 0.1.0\nLicense: GPL-3.0-or-later\n");
    const CliResult help = cli.Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests that the help
    // begins with the usage text and leaves the rest of it open.
    EXPECT_EQ(help.out.rfind("Usage: tonvera-cli [-o DIR] [-b KBPS] [-r HZ|auto] [-c auto|mono|stereo|joint] [-j N]\n"
                             "                   [--keep-going] [--tree] [--skip-existing] [--full-band]\n"
                             "                   [--split-chapters] [--no-tags] [--id3v2.3] [--save] [-q] [-0]\n"
                             "                   FILE|FOLDER...\n",
                             0),
              0u);
    EXPECT_FALSE(std::filesystem::exists(cli.ConfigIni())) << "asking for help changes nothing";
}

TEST(CliUsage, NothingReadableToConvertExitsWithTwo)
{
    CliRunner cli;
    // This file exists and has the right extension but is no MP4, while the other one does not
    // exist. Each must be named as skipped before the run gives up.
    std::ofstream(cli.Home() + "/notes.mp4") << "plain text";
    const std::string missing = cli.Home() + "/gone.mp4";
    const CliResult r = cli.Run({"-o", cli.Home() + "/out", cli.Home() + "/notes.mp4", missing});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("skipped " + cli.Home() + "/notes.mp4"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skipped " + missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no readable file to convert"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

TEST(CliUsage, SaveKeepsTheSettingsInEffectAndLaterRunsStartFromThem)
{
    CliRunner cli;
    // With --save a run without any file succeeds, whereas an empty command line is an error.
    const CliResult first = cli.Run({"--save"});
    EXPECT_EQ(first.status, 0);
    const std::string defaults = FileContents(cli.ConfigIni());
    // The setting is a position in the list of valid bitrates, counted from 0: 8 is 0, 48 is 5 and
    // 128 is 11.
    EXPECT_NE(defaults.find("LameBits=11"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("DesDir=" + cli.Home() + "/Music/"), std::string::npos) << defaults;

    const std::string out = cli.Home() + "/saved out";
    const CliResult save = cli.Run({"--save", "-b", "48", "-r", "22050", "-c", "mono", "-o", out});
    EXPECT_EQ(save.status, 0);
    const std::string ini = FileContents(cli.ConfigIni());
    // Freq counts in the same way through "auto 8000 11025 12000 16000 22050", which puts 22050 at
    // 5, and mono follows auto at 1. The folder is saved with a slash at its end although it was
    // given without one.
    for (const std::string& line : std::vector<std::string>{"LameBits=5", "Freq=5", "LameChannel=1", "DesDir=" + out + "/"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;

    // The next run takes them from Config.ini.
    const std::string mp4 = MakeAacMp4(cli.Home() + "/tone.mp4", AacFixture{});
    ASSERT_FALSE(mp4.empty());
    const CliResult run = cli.Run({mp4});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "/tone.mp3\n");
    const std::string probe = ProbeAudioStream(out + "/tone.mp3");
    EXPECT_NE(probe.find("sample_rate=22050"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=1"), std::string::npos);
    EXPECT_NE(probe.find("bit_rate=48000"), std::string::npos);
    // The whole text is compared, so even a rewrite that changed a single setting would be
    // noticed.
    EXPECT_EQ(FileContents(cli.ConfigIni()), ini) << "without --save nothing is written";
}

// A Config.ini of 100 MB (sparse) is not read: a warning, then the defaults; --save
// refuses to replace it.
TEST(CliUsage, AHugeConfigIniIsNotReadAndTheDefaultsApply)
{
    CliRunner cli;
    std::filesystem::create_directories(cli.Home() + "/config/Tonvera");
    // Both values differ from the defaults, so reading them would show: position 3 means 32 kbit/s
    // instead of 128, and the MP3 would land in "elsewhere" instead of "Music".
    std::ofstream(cli.ConfigIni()) << "[MP3]\nLameBits=3\n[OUTPUT]\nDesDir=" << cli.Home() << "/elsewhere/";
    // Growing the file keeps the valid settings at its start, so the size is what has to stop the
    // reading. 100u << 20 is 104857600 bytes, a hundred times the limit.
    std::filesystem::resize_file(cli.ConfigIni(), 100u << 20);
    const std::string mp4 = MakeAacMp4(cli.Home() + "/tone.mp4", AacFixture{});
    ASSERT_FALSE(mp4.empty());
    const std::string warning =
        "Cannot read " + cli.ConfigIni() + ": the file is larger than 1 MiB. The default settings are used.";

    const CliResult run = cli.Run({mp4});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
    EXPECT_EQ(run.out, cli.Home() + "/Music/tone.mp3\n");
    EXPECT_NE(ProbeAudioStream(cli.Home() + "/Music/tone.mp3").find("bit_rate=128000"), std::string::npos);

    const CliResult save = cli.Run({"--save", "-b", "64"});
    EXPECT_EQ(save.status, 1);
    EXPECT_NE(save.err.find("could not be saved"), std::string::npos) << save.err;
    // An unchanged size shows that the refused save neither replaced nor shortened the file.
    EXPECT_EQ(std::filesystem::file_size(cli.ConfigIni()), 100u << 20);
}

// -j and --keep-going are kept by --save as Files at Once and When a File Fails; a
// number of files at once that Config.ini cannot hold is used for that run only.
TEST(CliUsage, SaveKeepsFilesAtOnceAndKeepGoing)
{
    CliRunner cli;
    ASSERT_EQ(cli.Run({"--save", "-j", "3", "--keep-going"}).status, 0);
    std::string ini = FileContents(cli.ConfigIni());
    EXPECT_NE(ini.find("[BATCH]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("FilesAtOnce=3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("WhenFileFails=1"), std::string::npos) << ini;
    // 40 lies within the accepted 1 to 64, so the run succeeds, but the saved number stays at 3.
    // Leaving out --keep-going does not reset it either.
    ASSERT_EQ(cli.Run({"--save", "-j", "40"}).status, 0);
    ini = FileContents(cli.ConfigIni());
    EXPECT_NE(ini.find("FilesAtOnce=3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("WhenFileFails=1"), std::string::npos) << "kept from before";
}

} // namespace
