#include "platform/ini_file.h"
#include "../support/temp_dir.h"

#include <fstream>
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
    WriteText(ini, "[OUTPUT]\r\nDesDir =  /home/u/Music/  \r\n[mp3]\nLameBits=12abc\nFreq= -3\nLameChannel=x\nQuoted=\"a b\"\n");

    struct Case { const char* section; const char* key; int def; int expected; };
    for (const Case& c : {Case{"MP3", "LameBits", 11, 12}, Case{"Mp3", "freq", 0, -3},
                          Case{"MP3", "LameChannel", 5, 0}, Case{"MP3", "Missing", 7, 7},
                          Case{"NoSection", "LameBits", 9, 9}}) {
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

} // namespace
