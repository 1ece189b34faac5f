#include "platform/ini_file.h"
#include "../support/temp_dir.h"

#include <csignal>
#include <fstream>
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

} // namespace
