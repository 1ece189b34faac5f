#include "platform/ini_file.h"
#include "../support/temp_dir.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(IniFile, ReadsValuesWithProfileSemantics)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    WriteText(ini, "[OUTPUT]\r\nDesDir =  /home/u/Music/  \r\n[mp3]\nLameBits=12abc\nFreq= -3\nLameChannel=x\nQuoted=\"a b\"\nOctal=010\nHex=0x1F\n");

    struct Case { const char* section; const char* key; int def; int expected; };
    for (const Case& c : {Case{"MP3", "LameBits", 11, 12}, Case{"Mp3", "freq", 0, -3},
                          Case{"MP3", "LameChannel", 5, 0}, Case{"MP3", "Missing", 7, 7},
                          Case{"NoSection", "LameBits", 9, 9},
                          Case{"MP3", "Octal", 0, 10}, Case{"MP3", "Hex", 7, 0}}) {
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, c.def, ini), c.expected) << c.section << "/" << c.key;
    }
    EXPECT_EQ(GetPrivateProfileString("OUTPUT", "DesDir", "d", ini, 1023), "/home/u/Music/");
    EXPECT_EQ(GetPrivateProfileString("OUTPUT", "DesDir", "d", ini, 5), "/home");
    EXPECT_EQ(GetPrivateProfileString("MP3", "Quoted", "d", ini, 100), "a b");
    EXPECT_EQ(GetPrivateProfileString("MP3", "DesDir", "default", ini, 100), "default");
    EXPECT_EQ(GetPrivateProfileString("X", "Y", "absent file", dir / "none.ini", 100), "absent file");
}

TEST(IniFile, WriteUpdatesOneKeyInPlaceAndKeepsTheRest)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    WriteText(ini, "; comment\n[OUTPUT]\nDesDir=/old/\n\n[MP3]\nLameBits=11\nFreq=0\n");

    ASSERT_TRUE(WritePrivateProfileString("mp3", "LAMEBITS", "12", ini));
    ASSERT_TRUE(WritePrivateProfileString("OUTPUT", "Extra", "1", ini));
    ASSERT_TRUE(WritePrivateProfileString("NEW", "Key", "v", ini));
    EXPECT_EQ(ReadText(ini), "; comment\n[OUTPUT]\nDesDir=/old/\nExtra=1\n\n[MP3]\nLameBits=12\nFreq=0\n[NEW]\nKey=v\n");
}

// An empty section still owns the lines below its header: a key written into it goes
// there, not above the header into the section before.
TEST(IniFile, AKeyWrittenIntoAnEmptySectionLandsBelowItsHeader)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"an empty last section", "[MP3]\nLameBits=11\n[OUTPUT]\n", "[MP3]\nLameBits=11\n[OUTPUT]\nDesDir=/m/\n"},
        {"an empty section between two", "[MP3]\nLameBits=11\n\n[OUTPUT]\n[BATCH]\nFilesAtOnce=2\n",
         "[MP3]\nLameBits=11\n\n[OUTPUT]\nDesDir=/m/\n[BATCH]\nFilesAtOnce=2\n"},
        {"an empty section with a blank line", "[MP3]\nLameBits=11\n[OUTPUT]\n\n[BATCH]\n",
         "[MP3]\nLameBits=11\n[OUTPUT]\nDesDir=/m/\n\n[BATCH]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(ini, c.before);
        ASSERT_TRUE(WritePrivateProfileString("OUTPUT", "DesDir", "/m/", ini));
        EXPECT_EQ(ReadText(ini), c.after);
        EXPECT_EQ(GetPrivateProfileString("OUTPUT", "DesDir", "lost", ini, 100), "/m/");
        EXPECT_EQ(GetPrivateProfileString("MP3", "DesDir", "none", ini, 100), "none");
    }
}

TEST(IniFile, WriteCreatesAMissingFileAndFailsInAMissingFolder)
{
    TempDir dir;
    ASSERT_TRUE(WritePrivateProfileString("MP3", "Freq", "3", dir / "new.ini"));
    EXPECT_EQ(GetPrivateProfileInt("MP3", "Freq", 0, dir / "new.ini"), 3);
    EXPECT_FALSE(WritePrivateProfileString("MP3", "Freq", "3", dir / "missing/new.ini"));
}

TEST(IniFile, ValuesOfAnyLengthAndWithBlanksOrQuotesReadBackUnchanged)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    const std::string values[] = {
        "/" + std::string(4000, 'a') + "/", " leading", "trailing ", "\"quoted\"", "'single'", "\ttab",
        "plain value", "=x=", "",
    };
    for (const std::string& value : values) {
        ASSERT_TRUE(WritePrivateProfileString("S", "K", value, ini)) << value;
        EXPECT_EQ(GetPrivateProfileString("S", "K", "default", ini, 5000), value);
    }
}

TEST(IniFile, WritesRefuseLineBreaksAndLeaveTheFileAsItWas)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    WriteText(ini, "[OUTPUT]\nDesDir=/old/\n");
    for (const std::string& value : {std::string("/tmp/m\n[MP3]\nLameBits=0"), std::string("a\rb"), std::string("a\0b", 3)})
        EXPECT_FALSE(WritePrivateProfileString("OUTPUT", "DesDir", value, ini));
    EXPECT_FALSE(WritePrivateProfileString("OUTPUT\n[MP3]", "DesDir", "/x/", ini));
    EXPECT_FALSE(WritePrivateProfileString("OUTPUT", "Des\nDir", "/x/", ini));
    EXPECT_EQ(ReadText(ini), "[OUTPUT]\nDesDir=/old/\n");
}

// A FIFO or a link to a device as the settings file reads as empty at once and is never
// replaced. The reads run in a child that an alarm ends, so a blocking read fails the test.
TEST(IniFile, SpecialFilesAreNeverReadNorReplaced)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.ini").c_str()), 0);
    for (const std::string name : {"fifo.ini", "zero.ini"}) {
        const std::string ini = dir / name;
        EXPECT_EQ(ProfileFileProblem(ini), "not a regular file");
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(60);
            const bool ok = GetPrivateProfileInt("MP3", "LameBits", 11, ini) == 11 &&
                            GetPrivateProfileString("OUTPUT", "DesDir", "d", ini, 4095) == "d" &&
                            !WritePrivateProfileString("MP3", "LameBits", "3", ini);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        struct stat info {};
        ASSERT_EQ(lstat(ini.c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << name << " was replaced";
    }
    EXPECT_EQ(ProfileFileProblem(dir / "absent.ini"), "");
}

// The names in the folder, sorted.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct ChildRun {
    bool ok = false;
    long maxRssKiB = 0;
};

// Runs the work in a child: its exit tells whether it held, its peak memory is measured,
// an alarm ends it should it hang, and a file-size limit may make its writes fail.
ChildRun InChild(const std::function<bool()>& work, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(120);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{fileSizeLimit, fileSizeLimit};
        if (fileSizeLimit != RLIM_INFINITY)
            setrlimit(RLIMIT_FSIZE, &limit);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss};
}

// A huge settings file (100 MB, most of it one line) is neither read nor replaced: it
// reads as empty at once, with the reason, and reading it takes no more memory than
// reading a small one.
TEST(IniFile, FilesAbove1MiBAreNotRead)
{
    TempDir dir;
    const std::string huge = dir / "huge.ini";
    const std::string small = dir / "small.ini";
    const std::string head = "[MP3]\nLameBits=3\n[OUTPUT]\nDesDir=/x";
    WriteText(small, head + "\n");
    WriteText(huge, head);
    std::filesystem::resize_file(huge, 100u << 20);
    WriteText(dir / "edge.ini", head + std::string((1u << 20) - head.size(), 'x'));

    EXPECT_EQ(ProfileFileProblem(huge), "the file is larger than 1 MiB");
    EXPECT_EQ(ProfileFileProblem(dir / "edge.ini"), "") << "exactly 1 MiB is read";
    EXPECT_EQ(GetPrivateProfileInt("MP3", "LameBits", 11, dir / "edge.ini"), 3);
    auto readsDefaults = [](const std::string& ini) {
        return [ini] {
            return GetPrivateProfileInt("MP3", "LameBits", 11, ini) == 11 &&
                   GetPrivateProfileString("OUTPUT", "DesDir", "d", ini, 4095) == "d" &&
                   !WritePrivateProfileString("MP3", "LameBits", "5", ini);
        };
    };
    const ChildRun hugeRun = InChild(readsDefaults(huge));
    const ChildRun smallRun = InChild([&] { return GetPrivateProfileInt("MP3", "LameBits", 11, small) == 3; });
    EXPECT_TRUE(hugeRun.ok);
    ASSERT_TRUE(smallRun.ok);
    EXPECT_LT(hugeRun.maxRssKiB - smallRun.maxRssKiB, 16 * 1024) << "KiB more than for a small file";
    EXPECT_EQ(std::filesystem::file_size(huge), 100u << 20) << "never replaced";
}

// The new file is made under a name nobody could have planted: a link waiting at the
// old temporary name leads nowhere, and its target stays as it was.
TEST(IniFile, AWriteNeverFollowsALinkPlantedBesideTheFile)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    const std::string victim = dir / "victim";
    WriteText(ini, "[MP3]\nLameBits=11\n");
    WriteText(victim, "precious\n");
    ASSERT_EQ(symlink(victim.c_str(), (ini + ".tmp").c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("MP3", "LameBits", "5", ini));
    EXPECT_EQ(ReadText(ini), "[MP3]\nLameBits=5\n");
    EXPECT_EQ(ReadText(victim), "precious\n");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"Config.ini", "Config.ini.tmp", "victim"}));
}

// A Config.ini that is a link (absolute, relative, or through a second link) stays a
// link; its final target takes the new settings and keeps its permission bits.
TEST(IniFile, ALinkedFileUpdatesItsTargetAndStaysALink)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles/tonvera");
    const std::string target = dir / "dotfiles/tonvera/settings.ini";
    const struct {
        const char* name;
        std::string link;
        const char* via; // a second link the first one points at, if any
    } cases[] = {
        {"absolute.ini", target, nullptr},
        {"relative.ini", "dotfiles/tonvera/settings.ini", nullptr},
        {"twice.ini", "middle.ini", "dotfiles/tonvera/settings.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(target, "; mine\n[MP3]\nLameBits=11\n");
        chmod(target.c_str(), 0640);
        const std::string ini = dir / c.name;
        ASSERT_EQ(symlink(c.link.c_str(), ini.c_str()), 0);
        if (c.via) {
            std::filesystem::remove(dir / "middle.ini");
            ASSERT_EQ(symlink(c.via, (dir / "middle.ini").c_str()), 0);
        }
        ASSERT_TRUE(WritePrivateProfileString("MP3", "LameBits", "7", ini));
        EXPECT_TRUE(std::filesystem::is_symlink(ini));
        EXPECT_EQ(ReadText(target), "; mine\n[MP3]\nLameBits=7\n");
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(Entries(dir / "dotfiles/tonvera"), (std::vector<std::string>{"settings.ini"}));
    }
    ASSERT_EQ(symlink("loop.ini", (dir / "loop.ini").c_str()), 0);
    EXPECT_FALSE(WritePrivateProfileString("MP3", "LameBits", "7", dir / "loop.ini"));
}

// A write that fails half way (the file-size limit stands in for a full disk) leaves the
// old file whole and no new file behind.
TEST(IniFile, AFailedWriteLeavesTheOldFileWholeAndNothingBehind)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    const std::string old = "[OUTPUT]\nDesDir=/old/\n[MP3]\nLameBits=11\n";
    WriteText(ini, old);
    const ChildRun run = InChild([&] { return WritePrivateProfileString("OUTPUT", "DesDir", std::string(4000, 'a'), ini); },
                                 1024);
    EXPECT_FALSE(run.ok) << "the write was reported as done";
    EXPECT_EQ(ReadText(ini), old);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"Config.ini"}));
}

} // namespace
