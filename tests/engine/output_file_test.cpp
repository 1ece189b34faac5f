#include "conversion_harness.h"
#include "mp3_frames.h"
#include "platform/part_file.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

AacFixture Stereo(double seconds)
{
    AacFixture f;
    f.seconds = seconds;
    return f;
}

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
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST(PartFile, EachCreationGetsAHiddenNameOfItsOwnInTheDestinationFolder)
{
    TempDir dir;
    std::string first;
    std::string second;
    const int a = CreatePartFile(dir / "song.mp3", first);
    const int b = CreatePartFile(dir / "song.mp3", second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    close(a);
    close(b);
    EXPECT_NE(first, second) << "two writers into one folder never share a part file";
    for (const std::string& part : {first, second}) {
        EXPECT_EQ(part.rfind(dir / ".song.mp3.", 0), 0u) << part;
        EXPECT_EQ(part.substr(part.size() - 5), ".part") << part;
    }
}

TEST(PartFile, TheLongestNameAFolderTakesStillGetsAPartFile)
{
    TempDir dir;
    // 251 bytes: "a", then "é" (two bytes each), then ".mp3"; the cut falls inside an "é".
    std::string name = "a";
    while (name.size() < 247)
        name += "\xC3\xA9";
    name += ".mp3";
    std::string part;
    const int fd = CreatePartFile(dir / name, part);
    ASSERT_GE(fd, 0) << part;
    close(fd);
    const std::string partName = part.substr(dir.path().size() + 1);
    EXPECT_LE(partName.size(), 255u);
    const std::string stem = partName.substr(1, partName.size() - 13);
    EXPECT_EQ(name.rfind(stem, 0), 0u) << "the part name starts with the final one";
    EXPECT_EQ(stem.size() % 2, 1u) << "no sequence is split";
    EXPECT_EQ(CommitPartFile(part, dir / name), dir / name);
    EXPECT_EQ(Names(dir), std::vector<std::string>{name});
}

TEST(PartFile, CommitNeverReplacesAFileAndTakesTheNextFreeName)
{
    TempDir dir;
    WriteWholeFile(dir / "song.mp3", "first");
    WriteWholeFile(dir / "song (2).mp3", "second");
    std::string part;
    const int fd = CreatePartFile(dir / "song.mp3", part);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "new", 3), 3);
    close(fd);

    EXPECT_EQ(CommitPartFile(part, dir / "song.mp3"), dir / "song (3).mp3");
    EXPECT_EQ(ReadWholeFile(dir / "song.mp3"), "first");
    EXPECT_EQ(ReadWholeFile(dir / "song (2).mp3"), "second");
    EXPECT_EQ(ReadWholeFile(dir / "song (3).mp3"), "new");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"song (2).mp3", "song (3).mp3", "song.mp3"}));
}

TEST(PartFile, ADotInAFolderNameIsNoExtension)
{
    EXPECT_EQ(NumberedName("/m/my.music/track", 2), "/m/my.music/track (2)");
    EXPECT_EQ(NumberedName("/m/a.b.mp3", 4), "/m/a.b (4).mp3");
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
}

TEST(OutputFile, ANameTakenWhileTheTaskRanGoesToTheNextFreeName)
{
    TempDir dir;
    const std::string source = Fixture("output-stereo.mp4", Stereo(1));
    const std::string destination = dir / "song.mp3";
    ConversionHarness harness;
    auto task = harness.Task(source, destination, 2, 44100, 44100);
    // Another program creates the file after the batch chose the name.
    WriteWholeFile(destination, "someone else's file");
    ASSERT_TRUE(harness.Run(task));

    EXPECT_TRUE(harness.State().m_running) << "a taken name is no failure";
    EXPECT_EQ(ReadWholeFile(destination), "someone else's file");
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
    WriteWholeFile(source, whole.substr(0, whole.size() * 2 / 3));
    ConversionHarness harness;
    ASSERT_TRUE(harness.Run(harness.Task(source, dir / "truncated.mp3", 2, 44100, 4 * 88200)));

    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"Reading from MP4 file failed."});
    EXPECT_EQ(Names(dir), std::vector<std::string>{"truncated.mp4"}) << "no MP3, no part file";
    EXPECT_TRUE(AnyLineStartsWith(harness.LinesAt(LogWarning), "Removed the unfinished file " + dir.path() + "/.truncated.mp3."));
}

// A file size limit (as "ulimit -f" sets) makes a write come up short half-way.
TEST(OutputFile, AWriteErrorLeavesNoFileAndNoTag)
{
    TempDir dir;
    const std::string source = Fixture("output-long.mp4", Stereo(10));
    ASSERT_FALSE(source.empty());
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "limited.mp3", 2, 44100, 10 * 88200);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 20000;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool ended = harness.Run(task);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ended);

    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"Output file write error"});
    EXPECT_TRUE(Names(dir).empty()) << "nothing half-written stays behind";
}

} // namespace
