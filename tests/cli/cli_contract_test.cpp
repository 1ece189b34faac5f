/*
 * Runs tonvera-cli through CliRunner and checks what a calling script relies on: the exit status,
 * the paths on standard output and the messages on standard error. The fixture gives each test its
 * own home folder and two short MP4 sources. The tests then spoil one thing, such as a name, a
 * setting or a stream, and run the program. Across these cases, 0 means that everything asked for
 * was done, 1 that something was skipped or failed, and 2 that the run was refused or had nothing
 * to convert.
 */
#include "cli_runner.h"

#include "fixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Looks for a substring in standard error only, so a message that went to standard output does not
// count.
bool Says(const CliResult& r, const std::string& text)
{
    return r.err.find(text) != std::string::npos;
}

// GoogleTest builds a new object for each test, so no settings or files pass between them. cli has
// to stay declared before out, whose initializer calls cli.Home().
struct Contract : ::testing::Test {
    CliRunner cli;
    std::string out = cli.Home() + "/out";
    std::string first, second;

    void SetUp() override
    {
        AacFixture fixture;
        fixture.seconds = 1;
        first = MakeAacMp4(cli.Home() + "/first.mp4", fixture);
        second = MakeAacMp4(cli.Home() + "/second.mp4", fixture);
        // A fatal failure in SetUp keeps the test body from running, so no test starts with a
        // source that was not made.
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
    }
};

TEST_F(Contract, NamesThatCannotBeResolvedGiveAMessageNeverAnAbort)
{
    // The empty name is the only input, so nothing is left to convert and the status is 2; below,
    // a bad name beside a good one gives 1.
    const CliResult empty = cli.Run({"-o", "o", ""});
    EXPECT_EQ(empty.status, 2) << empty.err;
    EXPECT_TRUE(Says(empty, "skipped '': No such file or directory")) << empty.err;

    const std::string gone = cli.Home() + "/gone";
    std::filesystem::create_directory(gone);
    cli.SetWorkingFolder(gone, true);
    const CliResult relative = cli.Run({"-o", "o", "x.mp4"});
    EXPECT_EQ(relative.status, 2) << relative.err;
    EXPECT_TRUE(Says(relative, "cannot resolve the output folder 'o' (-o)")) << relative.err;

    std::filesystem::create_directory(gone);
    // With -o absolute, only x.mp4 still depends on the working folder, so the run goes on to
    // convert first.
    const CliResult relativeFile = cli.Run({"-o", out, "x.mp4", first});
    EXPECT_EQ(relativeFile.status, 1) << relativeFile.err;
    EXPECT_TRUE(Says(relativeFile, "skipped 'x.mp4': No such file or directory")) << relativeFile.err;
    EXPECT_EQ(relativeFile.out, out + "/first.mp3\n") << "absolute names still convert";
}

// Config.ini's folder would be found from wherever tonvera-cli was started: a relative
// one is refused with a message, and the MP3 goes to the default folder. A relative -o is
// the user's own choice, resolved where they typed it.
TEST_F(Contract, ARelativeOutputFolderInConfigIniIsRefusedForTheDefault)
{
    std::filesystem::create_directories(cli.Home() + "/config/Tonvera");
    // Taken from the working folder set below, ../escaped would be the folder "escaped" in the
    // home folder, which is why the test checks that this one does not exist.
    std::ofstream(cli.ConfigIni()) << "[OUTPUT]\nDesDir=../escaped\n";
    const std::string work = cli.Home() + "/work";
    std::filesystem::create_directory(work);
    cli.SetWorkingFolder(work, false);

    const CliResult r = cli.Run({first});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Says(r, "The output folder \"../escaped\" in Config.ini is not an absolute path; the default output folder " +
                            cli.Home() + "/Music/ is used instead."))
        << r.err;
    EXPECT_EQ(r.out, cli.Home() + "/Music/first.mp3\n");
    EXPECT_FALSE(std::filesystem::exists(cli.Home() + "/escaped"));

    // Config.ini still holds the refused folder here, so this also shows that -o wins over it.
    const CliResult typed = cli.Run({"-o", "mine", second});
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(typed.out, work + "/mine/second.mp3\n");
}

TEST_F(Contract, AnOutputFolderWithAControlCharacterIsRefusedAndNeverSaved)
{
    // Written to Config.ini as it stands, this value would end its own line and start an [MP3]
    // section with a LameBits setting that nobody chose.
    const CliResult r = cli.Run({"--save", "-o", "/tmp/m\n[MP3]\nLameBits=0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Says(r, "control character")) << r.err;
    EXPECT_EQ(FileContents(cli.ConfigIni()).find("LameBits=0"), std::string::npos);
}

TEST_F(Contract, EveryReasonForASkipIsNamedAndASkipMakesTheExitOne)
{
    AacFixture videoOnly;
    videoOnly.videoOnly = true;
    const std::string video = MakeAacMp4(cli.Home() + "/video.mp4", videoOnly);
    ASSERT_FALSE(video.empty());
    const std::string text = cli.Home() + "/text.mp4";
    std::ofstream(text) << "plain text";
    const std::string fifo = cli.Home() + "/fifo.mp4";
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so the file
    // type has to be checked before such an open or the run would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = cli.Home() + "/missing.mp4";

    // Four inputs are skipped for four different reasons and one is converted: only its MP3 is
    // listed, and the status is still 1.
    const CliResult r = cli.Run({"-o", out, video, text, fifo, missing, first});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, out + "/first.mp3\n");
    for (const std::string& line : {"skipped " + video + ": no AAC track", "skipped " + text + ": not an MP4 file",
                                    "skipped " + fifo + ": not a regular file",
                                    "skipped " + missing + ": No such file or directory"})
        EXPECT_TRUE(Says(r, line)) << line << "\n" << r.err;
}

// A closed standard stream is opened on /dev/null first, so no MP3 takes its descriptor
// and no log line lands inside an MP3.
TEST_F(Contract, ClosedStandardStreamsNeverReceiveTheMp3s)
{
    cli.CloseStreams({0, 1, 2});
    const CliResult r = cli.Run({"-o", out, first, second});
    EXPECT_EQ(r.status, 0);
    for (const std::string name : {"/first.mp3", "/second.mp3"}) {
        const std::string mp3 = FileContents(out + name);
        EXPECT_EQ(mp3.find("Converting"), std::string::npos) << name << " holds log text";
        EXPECT_EQ(mp3.find(out), std::string::npos) << name << " holds a path";
        // One second at 44100 Hz is about 44100 frames, so more than 40000 shows a whole MP3 and
        // not just a file that exists.
        EXPECT_GT(DecodedMp3Frames(out + name), 40000) << name;
    }
}

// One line says why, however many paths were lost; the MP3s are complete and stay.
TEST_F(Contract, AWriteErrorOnStandardOutputExitsOneAndSaysSo)
{
    auto errorLines = [](const CliResult& r) {
        size_t lines = 0;
        // Counts the lines instead of searching once, because a message repeated for each lost
        // path would also pass Says.
        for (const std::string& line : Lines(r.err))
            lines += line.find("standard output") != std::string::npos;
        return lines;
    };
    // On Linux every write to /dev/full fails with "No space left on device", which gives a
    // repeatable error without filling a disk.
    cli.SetStdout("/dev/full");
    const CliResult converted = cli.Run({"-o", out, first, second});
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(Says(converted, "tonvera-cli: cannot write to standard output: No space left on device")) << converted.err;
    EXPECT_EQ(errorLines(converted), 1u) << converted.err;
    for (const std::string name : {"/first.mp3", "/second.mp3"})
        EXPECT_GT(DecodedMp3Frames(out + name), 40000) << name;

    // Standard output is still /dev/full, so even a run that converts nothing has to report the
    // lost text.
    const CliResult help = cli.Run({"--help"});
    EXPECT_EQ(help.status, 1);
    EXPECT_TRUE(Says(help, "tonvera-cli: cannot write to standard output: No space left on device")) << help.err;
    EXPECT_EQ(errorLines(help), 1u) << help.err;
}

TEST_F(Contract, AFailedSaveExitsOneAndSaysSo)
{
    std::filesystem::create_directories(cli.Home() + "/config/Tonvera");
    // A FIFO in the place of Config.ini makes the save fail for root too, which a read-only file
    // would not.
    ASSERT_EQ(mkfifo(cli.ConfigIni().c_str(), 0600), 0);
    const CliResult r = cli.Run({"--save", "-b", "64"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Says(r, "Config.ini: not a regular file")) << r.err;
    EXPECT_TRUE(Says(r, "the settings could not be saved")) << r.err;
}

TEST_F(Contract, NullSeparatesThePathsOnStandardOutput)
{
    // A line break is legal in a file name, so with one path per line this MP3 would read as two
    // paths. A null byte cannot occur in a path.
    const std::string odd = cli.Home() + "/line\nbreak.mp4";
    std::filesystem::copy_file(first, odd);
    const CliResult r = cli.Run({"-0", "-j", "1", "-o", out, odd, second});
    EXPECT_EQ(r.status, 0) << r.err;
    // The null bytes are built with a count because appending the literal "\0" would add nothing.
    EXPECT_EQ(r.out, out + "/line\nbreak.mp3" + std::string(1, '\0') + out + "/second.mp3" + std::string(1, '\0'));
}

} // namespace
