#include "platform/part_file.h"
#include "../support/file_bytes.h"
#include "../support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string NameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// True when another open file description could take the file's lock now.
bool Unlocked(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

// Another process writing a part file: it creates one in `folder` and keeps it until it
// is told to end; Kill ends it as a crash would, leaving the file behind.
class Writer {
public:
    explicit Writer(const std::string& finalPath)
    {
        int toParent[2];
        if (pipe(toParent) != 0 || pipe(m_toChild) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            alarm(120);
            PartFile part;
            const std::string path = part.Create(finalPath) ? part.Path() : std::string();
            if (write(toParent[1], path.data(), path.size()) < 0)
                _exit(2);
            close(toParent[1]);
            char byte = 0;
            _exit(read(m_toChild[0], &byte, 1) < 0 ? 1 : 0);
        }
        close(toParent[1]);
        close(m_toChild[0]);
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(toParent[0], buffer, sizeof buffer)) > 0)
            m_path.append(buffer, static_cast<size_t>(got));
        close(toParent[0]);
    }
    ~Writer() { Kill(); }

    const std::string& Path() const { return m_path; }

    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        close(m_toChild[1]);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_toChild[2] = {-1, -1};
    std::string m_path;
};

TEST(PartFile, EachCreationGetsAHiddenLockedNameOfItsOwnInTheDestinationFolder)
{
    TempDir dir;
    PartFile first;
    PartFile second;
    ASSERT_TRUE(first.Create(dir / "song.mp3"));
    ASSERT_TRUE(second.Create(dir / "song.mp3"));
    EXPECT_NE(first.Path(), second.Path()) << "two writers into one folder never share a part file";
    for (const PartFile* part : {&first, &second}) {
        EXPECT_EQ(part->Path().rfind(dir / ".song.mp3.", 0), 0u) << part->Path();
        EXPECT_EQ(part->Path().substr(part->Path().size() - 5), ".part") << part->Path();
        EXPECT_FALSE(Unlocked(part->Path())) << "locked while it is written";
    }
}

// Without /proc a file made without a name cannot be given one; the part file is then
// created under its name and locked at once. The child hides /proc in a mount namespace
// of its own. Its exit code: 0 created and locked, 1 not created, 2 not locked, 3 not
// named as a part file, 77 no mount namespace here.
int CreateWithoutProc(const std::string& folder)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            umount2("/proc", MNT_DETACH) != 0)
            _exit(77);
        PartFile part;
        if (!part.Create(folder + "/song.mp3"))
            _exit(1);
        if (Unlocked(part.Path()))
            _exit(2);
        _exit(part.Path().rfind(folder + "/.song.mp3.", 0) == 0 && part.Path().ends_with(".part") ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(PartFile, WithoutProcThePartFileIsStillLockedFromTheStart)
{
    TempDir dir;
    const int result = CreateWithoutProc(dir.path());
    if (result == 77)
        GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Names(dir.path()).size(), 1u);
}

TEST(PartFile, TheLongestNameAFolderTakesStillGetsAPartFile)
{
    TempDir dir;
    // 251 bytes: "a", then "é" (two bytes each), then ".mp3"; the cut falls inside an "é".
    std::string name = "a";
    while (name.size() < 247)
        name += "\xC3\xA9";
    name += ".mp3";
    PartFile part;
    ASSERT_TRUE(part.Create(dir / name)) << part.Path();
    const std::string partName = NameOf(part.Path());
    EXPECT_LE(partName.size(), 255u);
    const std::string stem = partName.substr(1, partName.size() - 13);
    EXPECT_EQ(name.rfind(stem, 0), 0u) << "the part name starts with the final one";
    EXPECT_EQ(stem.size() % 2, 1u) << "no sequence is split";
    EXPECT_EQ(part.Commit(dir / name), dir / name);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
}

TEST(PartFile, CommitNeverReplacesAFileAndTakesTheNextFreeName)
{
    TempDir dir;
    WriteWholeFile(dir / "song.mp3", "first");
    WriteWholeFile(dir / "song (2).mp3", "second");
    PartFile part;
    ASSERT_TRUE(part.Create(dir / "song.mp3"));
    FILE* stream = part.OpenStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fwrite("new", 1, 3, stream), 3u);
    ASSERT_EQ(std::fclose(stream), 0);
    EXPECT_FALSE(Unlocked(part.Path())) << "closing the stream keeps the lock";
    ASSERT_TRUE(part.Sync());

    EXPECT_EQ(part.Commit(dir / "song.mp3"), dir / "song (3).mp3");
    EXPECT_EQ(ReadWholeFile(dir / "song.mp3"), "first");
    EXPECT_EQ(ReadWholeFile(dir / "song (2).mp3"), "second");
    EXPECT_EQ(ReadWholeFile(dir / "song (3).mp3"), "new");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"song (2).mp3", "song (3).mp3", "song.mp3"}));
}

TEST(PartFile, ADotInAFolderNameIsNoExtension)
{
    EXPECT_EQ(NumberedName("/m/my.music/track", 2), "/m/my.music/track (2)");
    EXPECT_EQ(NumberedName("/m/a.b.mp3", 4), "/m/a.b (4).mp3");
}

// The part files of a run that died go; the one a living run writes, and everything that
// only looks like a part file, stay.
TEST(PartFileSweep, RemovesOnlyUnlockedPartFilesOfItsOwnNaming)
{
    TempDir dir;
    TempDir elsewhere;
    Writer crashed(dir / "crashed.mp3");
    Writer living(dir / "living.mp3");
    ASSERT_FALSE(crashed.Path().empty());
    ASSERT_FALSE(living.Path().empty());
    crashed.Kill();
    WriteWholeFile(dir / ".by hand.mp3.Ab3dE9.part", "left by a run that died");
    WriteWholeFile(elsewhere / "target", "not ours");
    const std::vector<std::string> foreign = {
        ".song.mp3.abc.part",     // a tag of another length
        ".song.mp3.Ab3d_9.part",  // a character the tag never has
        "song.mp3.Ab3dE9.part",   // not hidden
        "..Ab3dE9.part",          // no name before the tag
        ".song.mp3.Ab3dE9.partx", // another ending
        ".link.mp3.Ab3dE9.part",  // a link, below
        ".dir.mp3.Ab3dE9.part",   // a folder, below
    };
    for (const std::string& name : foreign) {
        if (name.starts_with(".link"))
            ASSERT_EQ(symlink((elsewhere / "target").c_str(), (dir / name).c_str()), 0);
        else if (name.starts_with(".dir"))
            std::filesystem::create_directory(dir / name);
        else
            WriteWholeFile(dir / name, "someone else's");
    }

    EXPECT_EQ(SweepStalePartFiles(dir.path()), 2u);

    std::vector<std::string> expected = foreign;
    expected.push_back(NameOf(living.Path()));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path()), expected);
    EXPECT_EQ(ReadWholeFile(elsewhere / "target"), "not ours");

    living.Kill();
    EXPECT_EQ(SweepStalePartFiles(dir.path()), 1u) << "once its writer is gone it goes too";
}

TEST(PartFileSweep, ARunSweepsAFolderOnceAndNeverItsOwnPartFiles)
{
    TempDir dir;
    PartFile own;
    ASSERT_TRUE(own.Create(dir / "own.mp3"));
    {
        Writer crashed(dir / "crashed.mp3");
        ASSERT_FALSE(crashed.Path().empty());
    }
    EXPECT_EQ(SweepStalePartFilesOnce(dir.path()), 1u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{NameOf(own.Path())});

    Writer later(dir / "later.mp3");
    later.Kill();
    EXPECT_EQ(SweepStalePartFilesOnce(dir.path()), 0u) << "one sweep per folder and run";
    EXPECT_EQ(Names(dir.path()).size(), 2u);
}

// Two lanes start into a new folder at once: one of them sweeps it, the other waits for
// that sweep before it makes its own part file, and both part files stay. Run under
// ThreadSanitizer, this also shows the record of swept folders shared safely.
TEST(PartFileSweep, TwoLanesStartingInANewFolderAtOnceSweepItOnce)
{
    constexpr int kRounds = 20;
    constexpr int kStale = 3;
    TempDir dir;
    for (int round = 0; round < kRounds; ++round) {
        const std::string folder = dir / ("new" + std::to_string(round));
        std::filesystem::create_directory(folder);
        for (int i = 0; i < kStale; ++i)
            WriteWholeFile(folder + "/.left" + std::to_string(i) + ".mp3.Ab3dE9.part", "left by a run that died");
        std::atomic<int> ready{0};
        size_t removed[2] = {};
        PartFile parts[2];
        bool created[2] = {};
        const auto lane = [&](int n) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            removed[n] = SweepStalePartFilesOnce(folder);
            created[n] = parts[n].Create(folder + "/lane" + std::to_string(n) + ".mp3");
        };
        std::thread first(lane, 0);
        std::thread second(lane, 1);
        first.join();
        second.join();
        SCOPED_TRACE(folder);
        EXPECT_EQ(removed[0] + removed[1], size_t(kStale));
        EXPECT_TRUE(removed[0] == 0 || removed[1] == 0) << "one sweep per folder";
        ASSERT_TRUE(created[0] && created[1]);
        std::vector<std::string> own = {NameOf(parts[0].Path()), NameOf(parts[1].Path())};
        std::sort(own.begin(), own.end());
        EXPECT_EQ(Names(folder), own) << "only the lanes' own part files are left";
    }
}

} // namespace
