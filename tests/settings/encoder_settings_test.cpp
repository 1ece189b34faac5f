/*
 * Pins how encoder settings become an output format and a summary line, and how they go to
 * Config.ini and come back. Many tests run a table of cases; those about the file write it into a
 * temporary folder, load it and compare, often after a further save and load, so that writer and
 * reader are held to the same rules. The message box handler, the environment and g_settings
 * belong to the whole process, so a change to them outlasts the test unless undone. Start-up
 * failures are tried in a forked child, whose exit status carries the answer.
 */
#include "settings/encoder_settings.h"
#include "platform/folders.h"
#include "file_bytes.h"
#include "temp_dir.h"

#include "platform/ini_file.h"
#include "platform/message_box.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Nearest means the lowest standard rate not below the source: 8001 goes up to 11025 although 8000
// is closer. Sources above the table, such as 48000, stop at 44100.
TEST(EncoderSettings, NearestStandardFrequency)
{
    struct Case { uint32_t source, expected; };
    for (const Case& c : {Case{0, 8000}, Case{7000, 8000}, Case{8000, 8000}, Case{8001, 11025},
                          Case{44100, 44100}, Case{48000, 44100}, Case{96000, 44100}}) {
        EXPECT_EQ(NearestStandardFrequency(c.source), c.expected) << c.source;
    }
}

TEST(EncoderSettings, DeriveOutputFormat)
{
    struct Case {
        int16_t channelMode, freq;
        uint32_t sourceChannels, sourceHz;
        uint64_t sourceSamples;
        OutputFormat expected;
    };
    // Sample totals count all channels together, so the estimate scales with both the channels and
    // the rate. In the second row 6000 samples in six channels are 1000 per channel, 918.75 after
    // going from 48000 to 44100 Hz, and 1837.5 for two channels. Channel mode 0 follows the source
    // up to two channels, and Freq 0 takes the nearest standard rate.
    const Case cases[] = {
        {0, 0, 1, 22050, 1000, {1, 22050, 1000}},
        {0, 0, 6, 48000, 6000, {2, 44100, 1836}},  // 1837.5 truncated, then down to even
        {0, 0, 2, 7000, 700, {2, 8000, 800}},
        {1, 5, 2, 44100, 1000001, {1, 22050, 250000}},
        {2, 0, 2, 44100, 1001, {2, 44100, 1000}},
        {2, 7, 1, 44100, 44100, {2, 32000, 64000}},
        {3, 0, 2, 44100, 1001, {2, 44100, 1000}},
        {3, 0, 1, 22050, 1000, {2, 22050, 2000}},  // joint stereo is two channels, like stereo
        {0, 0, 0, 44100, 100, {0, 44100, 0}},      // nothing to divide by: no estimate
    };
    for (const Case& c : cases) {
        EncoderSettings s;
        s.LameChannel = c.channelMode;
        s.Freq = c.freq;
        OutputFormat out = DeriveOutputFormat(s, c.sourceChannels, c.sourceHz, c.sourceSamples);
        EXPECT_EQ(out.channels, c.expected.channels) << c.sourceChannels << "ch " << c.sourceHz;
        EXPECT_EQ(out.rate, c.expected.rate) << c.sourceChannels << "ch " << c.sourceHz;
        EXPECT_EQ(out.totalSamples, c.expected.totalSamples) << c.sourceChannels << "ch " << c.sourceHz;
    }
}

TEST(EncoderSettings, Summary)
{
    struct Case { int16_t bits, freq, channel; bool fullBand; const char* expected; bool split = false; };
    // A fixed frequency limits the bitrate in both directions: index 16 stands for 320 kbps but
    // gives 160 at 22050 Hz, and index 0 stands for 8 kbps but gives 32 at 44100 Hz. A channel
    // index outside the table, here 7, leaves its part out of the line. Numbers are padded to a
    // fixed width, hence the runs of blanks in the expected texts.
    for (const Case& c :
         {Case{11, 0, 0, false, "  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;"},
          Case{0, 1, 1, false, "  MP3:  CBR   8 kbps;  8000 Hz; Mono; Speech Band;"},
          Case{16, 8, 2, true, "  MP3:  CBR 320 kbps; 44100 Hz; Stereo; Full Band;"},
          Case{12, 0, 3, false, "  MP3:  CBR 160 kbps; Automatic Frequency; Joint Stereo; Speech Band;"},
          Case{11, 5, 7, false, "  MP3:  CBR 128 kbps; 22050 Hz; Speech Band;"},
          // What is written, not what was chosen: the chosen frequency cannot carry more.
          Case{13, 1, 2, false, "  MP3:  CBR  64 kbps;  8000 Hz; Stereo; Speech Band;"},
          Case{16, 5, 0, true, "  MP3:  CBR 160 kbps; 22050 Hz; Automatic Channel; Full Band;"},
          Case{0, 8, 1, false, "  MP3:  CBR  32 kbps; 44100 Hz; Mono; Speech Band;"},
          // The automatic frequency follows each file: the chosen bitrate stands.
          Case{16, 0, 0, false, "  MP3:  CBR 320 kbps; Automatic Frequency; Automatic Channel; Speech Band;"},
          // A book split per chapter says so; one file with chapters is the plain case.
          Case{11, 8, 1, true, "  MP3:  CBR 128 kbps; 44100 Hz; Mono; Full Band; One File per Chapter;", true}}) {
        EncoderSettings s;
        s.LameBits = c.bits;
        s.Freq = c.freq;
        s.LameChannel = c.channel;
        s.FullBand = c.fullBand;
        s.SplitChapters = c.split;
        EXPECT_EQ(SettingsSummary(s), c.expected);
    }
}

TEST(EncoderSettings, SaveThenLoadRoundTrips)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    EncoderSettings saved;
    // These values differ from the defaults 11, 0 and 0, and the folder from the one given to
    // LoadSettings, so a key that was not written would show.
    saved.LameBits = 3;
    saved.Freq = 8;
    saved.LameChannel = 3;
    saved.DesDir = "/srv/music out/";
    ASSERT_TRUE(SaveSettings(saved, ini));

    EncoderSettings loaded;
    ASSERT_TRUE(LoadSettings(loaded, ini, "/default/"));
    EXPECT_EQ(loaded.LameBits, 3);
    EXPECT_EQ(loaded.Freq, 8);
    EXPECT_EQ(loaded.LameChannel, 3);
    EXPECT_EQ(loaded.DesDir, "/srv/music out/");
}

// Any folder the system takes comes back as it was saved, however long, with blanks or
// quotes at either end; a folder without its separator gets one.
TEST(EncoderSettings, OutputFolderSurvivesSaveAndReloadAndAlwaysEndsWithTheSeparator)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    std::string deep = "/srv";
    // Each turn adds 201 characters to the 4 of "/srv", so the loop stops after 20 turns at 4024.
    // That stays under Linux's path limit of 4096, and each name under its limit of 255.
    while (deep.size() < 4000)
        deep += "/" + std::string(200, 'd');
    const struct {
        std::string saved, loaded;
    } cases[] = {
        {deep + "/", deep + "/"},
        {"/srv/ blank at start/", "/srv/ blank at start/"},
        {"/srv/blank at end /", "/srv/blank at end /"},
        {"/tmp/o", "/tmp/o/"},
        {"/srv/'quoted'", "/srv/'quoted'/"},
        {"/\"a\"/", "/\"a\"/"},
    };
    // The cases share one file, so each save also has to replace the folder before it, the very
    // long one included.
    for (const auto& c : cases) {
        EncoderSettings saved;
        saved.DesDir = c.saved;
        ASSERT_TRUE(SaveSettings(saved, ini)) << c.saved;
        EncoderSettings loaded;
        ASSERT_TRUE(LoadSettings(loaded, ini, "/default/"));
        EXPECT_EQ(loaded.DesDir, c.loaded);
    }
}

// Such a folder counts as none at all: the load still succeeds and takes the default passed in.
TEST(EncoderSettings, EmptyOrControlCharacterFoldersOnFileGiveTheDefault)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    for (const std::string text : {"[OUTPUT]\nDesDir=\n", "[OUTPUT]\nDesDir=/tmp/a\x1b[31m/\n", "[OUTPUT]\nDesDir=/a\tb/\n"}) {
        std::ofstream(ini, std::ios::trunc) << text;
        EncoderSettings s;
        ASSERT_TRUE(LoadSettings(s, ini, "/default/"));
        EXPECT_EQ(s.DesDir, "/default/") << text;
    }
}

// Keeps the text of each message box and answers OK at once, so a test can check what was said
// without anyone there to click.
struct RecordedBoxes : MessageBoxes {
    std::string texts;
    int Show(const std::string& text, const std::string&, unsigned) override
    {
        // The line break ends each message, so comparing the whole string also shows a box that
        // came up twice.
        texts += text + "\n";
        return IDOK;
    }
};

// A relative folder would be found from wherever the program was started: from the home
// folder, "../../etc" is /etc. Config.ini's is refused with a message, and the default used.
TEST(EncoderSettings, ARelativeFolderOnFileIsRefusedWithAMessage)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    RecordedBoxes boxes;
    SetMessageBoxes(&boxes);
    for (const std::string folder : {"../../etc", "Music/", "~/Music", "./"}) {
        boxes.texts.clear();
        std::ofstream(ini, std::ios::trunc) << "[OUTPUT]\nDesDir=" << folder << "\n[MP3]\nLameBits=9\n";
        EncoderSettings s;
        ASSERT_TRUE(LoadSettings(s, ini, "/default/"));
        EXPECT_EQ(s.DesDir, "/default/") << folder;
        EXPECT_EQ(s.LameBits, 9) << "the rest of the file is read";
        // Reads the folder back from the file because s.DesDir already holds the default by now;
        // the message has to quote what the file says.
        const std::string stored = GetPrivateProfileString("OUTPUT", "DesDir", "", ini, 100);
        EXPECT_EQ(boxes.texts, "The output folder \"" + stored +
                                   "\" in Config.ini is not an absolute path; the default output folder /default/ is used instead.\n");
    }
    // The counterpart to the loop above, which would also pass if every folder were refused.
    boxes.texts.clear();
    std::ofstream(ini, std::ios::trunc) << "[OUTPUT]\nDesDir=/srv/music\n";
    EncoderSettings s;
    ASSERT_TRUE(LoadSettings(s, ini, "/default/"));
    EXPECT_EQ(s.DesDir, "/srv/music/");
    EXPECT_EQ(boxes.texts, "") << "an absolute folder says nothing";
    // The handler is a local object, so its pointer is withdrawn before the object goes away.
    SetMessageBoxes(nullptr);
}

TEST(EncoderSettings, AFolderWithAControlCharacterIsRefusedAndNeverStored)
{
    // Written as it stands, the first folder would end its own line and start an [MP3] section
    // with a bitrate index of 0. Brackets, blanks and wildcards are legal in a folder name and
    // must pass.
    for (const std::string folder : {"/tmp/m\n[MP3]\nLameBits=0", "/tmp/a\tb/", "/tmp/\x7f/"})
        EXPECT_NE(OutputFolderProblem(folder), "") << folder;
    EXPECT_EQ(OutputFolderProblem("/tmp/ordinary [x] *?/"), "");

    TempDir dir;
    const std::string ini = dir / "Config.ini";
    EncoderSettings s;
    // A good folder is stored first, to show that a refused one leaves the earlier value in place.
    s.DesDir = "/old/";
    ASSERT_TRUE(SaveSettings(s, ini));
    s.DesDir = "/tmp/m\n[MP3]\nLameBits=0";
    s.LameBits = 5;
    // False reports the refused folder, not an untouched file: the bitrate index below is written
    // all the same.
    EXPECT_FALSE(SaveSettings(s, ini));
    EncoderSettings loaded;
    ASSERT_TRUE(LoadSettings(loaded, ini, "/default/"));
    EXPECT_EQ(loaded.DesDir, "/old/");
    EXPECT_EQ(loaded.LameBits, 5) << "the other settings are still saved";
    // Searches the raw text, since a second [MP3] section further down could go unnoticed by a
    // loader that had already found its key.
    EXPECT_EQ(ReadWholeFile(ini).find("LameBits=0"), std::string::npos);
}

TEST(EncoderSettings, LoadFallsBackToDefaultsForAbsentKeysAndIndexesOutsideTheTables)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    // Each number is one step outside its table, where 16 is the last bitrate index and 3 the last
    // channel choice. The missing DesDir takes the folder passed to LoadSettings.
    std::ofstream(ini) << "[MP3]\nLameBits=17\nFreq=-1\nLameChannel=4\n";
    EncoderSettings s;
    ASSERT_TRUE(LoadSettings(s, ini, "/default/"));
    EXPECT_EQ(s.LameBits, 11);
    EXPECT_EQ(s.Freq, 0);
    EXPECT_EQ(s.LameChannel, 0);
    EXPECT_EQ(s.DesDir, "/default/");
}

// The settings a Config.ini holding text gives, and the settings read back after those
// were saved (with an output folder of their own).
std::pair<EncoderSettings, EncoderSettings> LoadSaveLoad(const std::string& text)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    std::ofstream(ini) << text;
    EncoderSettings loaded;
    EncoderSettings again;
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so compiles only
    // in a function returning void.
    EXPECT_TRUE(LoadSettings(loaded, ini, "/default/"));
    loaded.DesDir = "/music/";
    EXPECT_TRUE(SaveSettings(loaded, ini));
    EXPECT_TRUE(LoadSettings(again, ini, "/default/"));
    return {loaded, again};
}

// The tag version on file: 4 when absent or unknown, so an older Config.ini gets ID3v2.4;
// what is saved reads back the same.
TEST(EncoderSettings, TagVersionReadsBackAndFallsBackToVersionFour)
{
    struct Case { const char* line; int16_t version; };
    // The accepted versions are not a plain range: 0 is kept as a choice of its own, while 2 lies
    // between 0 and 4 and still becomes 4.
    for (const Case& c : {Case{"", 4}, Case{"Id3v2Version=3\n", 3}, Case{"Id3v2Version=4\n", 4},
                          Case{"Id3v2Version=0\n", 0}, Case{"Id3v2Version=2\n", 4}, Case{"Id3v2Version=-1\n", 4}}) {
        SCOPED_TRACE(c.line);
        const auto [loaded, again] = LoadSaveLoad(std::string("[MP3]\n") + c.line);
        EXPECT_EQ(loaded.Id3v2Version, c.version);
        // Shows that a version replaced on loading is also the one saved.
        EXPECT_EQ(again.Id3v2Version, c.version);
    }
}

// The batch section: an older Config.ini (no section) reads as Automatic and Stop, a
// value outside its range as its default, and what is saved reads back the same.
TEST(EncoderSettings, BatchChoicesReadBackAndFallBackToAutomaticAndStop)
{
    struct Case { const char* lines; int16_t filesAtOnce, whenFileFails; };
    // 16 and 1 are the highest values kept, and one step beyond either end gives the default. Text
    // in place of a number reads as 0, which is Automatic.
    for (const Case& c : {Case{"", 0, 0}, Case{"FilesAtOnce=1\nWhenFileFails=1\n", 1, 1},
                          Case{"FilesAtOnce=16\nWhenFileFails=0\n", 16, 0}, Case{"FilesAtOnce=17\nWhenFileFails=2\n", 0, 0},
                          Case{"FilesAtOnce=-1\nWhenFileFails=-1\n", 0, 0}, Case{"FilesAtOnce=x\n", 0, 0}}) {
        SCOPED_TRACE(c.lines);
        const auto [loaded, again] = LoadSaveLoad(std::string("[MP3]\nLameBits=9\n[BATCH]\n") + c.lines);
        EXPECT_EQ(loaded.FilesAtOnce, c.filesAtOnce);
        EXPECT_EQ(loaded.WhenFileFails, c.whenFileFails);
        EXPECT_EQ(again.FilesAtOnce, c.filesAtOnce);
        EXPECT_EQ(again.WhenFileFails, c.whenFileFails);
    }
}

// Automatic is one file per processor, within 1 to 16; a chosen number is kept.
TEST(EncoderSettings, FilesAtOnceFollowsTheProcessorsWhenAutomatic)
{
    struct Case { int16_t setting; unsigned processors; size_t files; };
    // A processor count of 0, which the standard library reports when it cannot tell, still gives
    // one file. A chosen 3 is not cut down to 2 processors, while 99 is out of range and counts as
    // Automatic.
    for (const Case& c : {Case{0, 0, 1}, Case{0, 2, 2}, Case{0, 64, 16}, Case{3, 2, 3}, Case{1, 8, 1}, Case{99, 4, 4}}) {
        EncoderSettings s;
        s.FilesAtOnce = c.setting;
        EXPECT_EQ(FilesAtOnce(s, c.processors), c.files) << c.setting << " on " << c.processors;
    }
}

// The folder tree, skipping, the band and the split per chapter: each reads back as
// saved, in the section it belongs to, and a Config.ini from before them reads as the
// defaults (off).
TEST(EncoderSettings, OutputChoicesAndBandReadBackAndDefaultToOff)
{
    TempDir dir;
    const std::string ini = dir / "Config.ini";
    std::ofstream(ini) << "[OUTPUT]\nDesDir=/music/\n[MP3]\nLameBits=9\nLameChannel=1\nFreq=5\n";
    EncoderSettings older;
    // Starts with all four on, so the load has to switch them off; merely leaving absent keys
    // alone would fail.
    older.KeepFolderTree = older.SkipExisting = older.FullBand = older.SplitChapters = true;
    ASSERT_TRUE(LoadSettings(older, ini, "/default/"));
    EXPECT_FALSE(older.KeepFolderTree);
    EXPECT_FALSE(older.SkipExisting);
    EXPECT_FALSE(older.FullBand);
    EXPECT_FALSE(older.SplitChapters);

    struct Case { bool tree, skip, full, split; };
    // One flag at a time shows two keys being mixed up. The last row saves over a file with all
    // flags on, so switching off has to reach the file too.
    for (const Case& c : {Case{true, false, false, false}, Case{false, true, false, false},
                          Case{false, false, true, false}, Case{false, false, false, true},
                          Case{true, true, true, true}, Case{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.tree << c.skip << c.full << c.split);
        EncoderSettings saved;
        saved.DesDir = "/music/";
        saved.KeepFolderTree = c.tree;
        saved.SkipExisting = c.skip;
        saved.FullBand = c.full;
        saved.SplitChapters = c.split;
        ASSERT_TRUE(SaveSettings(saved, ini));
        // The fallback of -1 tells a missing key from a stored 0: a flag that is off must be
        // written out.
        EXPECT_EQ(GetPrivateProfileInt("OUTPUT", "KeepFolderTree", -1, ini), c.tree ? 1 : 0);
        EXPECT_EQ(GetPrivateProfileInt("OUTPUT", "SkipExisting", -1, ini), c.skip ? 1 : 0);
        EXPECT_EQ(GetPrivateProfileInt("MP3", "FullBand", -1, ini), c.full ? 1 : 0);
        EXPECT_EQ(GetPrivateProfileInt("OUTPUT", "SplitChapters", -1, ini), c.split ? 1 : 0);
        EncoderSettings loaded;
        ASSERT_TRUE(LoadSettings(loaded, ini, "/default/"));
        EXPECT_EQ(loaded.KeepFolderTree, c.tree);
        EXPECT_EQ(loaded.SkipExisting, c.skip);
        EXPECT_EQ(loaded.FullBand, c.full);
        EXPECT_EQ(loaded.SplitChapters, c.split);
    }
}

// A Config.ini written before joint stereo existed keeps its meaning.
TEST(EncoderSettings, ConfigWithoutJointStereoReadsAsBefore)
{
    struct Case { const char* line; int16_t channel; const char* summaryEnd; };
    for (const Case& c : {Case{"", 0, " Automatic Channel;"}, Case{"LameChannel=0\n", 0, " Automatic Channel;"},
                          Case{"LameChannel=1\n", 1, " Mono;"}, Case{"LameChannel=2\n", 2, " Stereo;"}}) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        const std::string ini = dir / "Config.ini";
        std::ofstream(ini) << "[OUTPUT]\nDesDir=/music/\n[MP3]\nLameBits=9\n" << c.line << "Freq=5\n";
        EncoderSettings s;
        ASSERT_TRUE(LoadSettings(s, ini, "/default/"));
        EXPECT_EQ(s.LameChannel, c.channel);
        // Joint stereo is index 3, so the older indexes 0 to 2 must not turn it on.
        EXPECT_FALSE(WantsJointStereo(s));
        EXPECT_EQ(SettingsSummary(s), std::string("  MP3:  CBR  96 kbps; 22050 Hz;") + c.summaryEnd + " Speech Band;");
    }
}

TEST(EncoderSettings, FirstStartCreatesAnEmptyConfigAndKeepsTheDefaults)
{
    TempDir dir;
    // Both variables are set before InitSettings, which takes the place of Config.ini from the
    // first and the default Music folder from HOME. Pointing them at the temporary folder keeps
    // the test away from the settings of whoever runs it.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("HOME", dir.path().c_str(), 1);
    InitSettings();
    const SettingsLocations& l = Locations();
    EXPECT_EQ(l.configIni, dir / "config/Tonvera/Config.ini");
    ASSERT_TRUE(std::filesystem::exists(l.configIni));
    // The first start writes no defaults; they come from the program until something is saved.
    EXPECT_EQ(std::filesystem::file_size(l.configIni), 0u);
    EXPECT_EQ(SettingsSummary(), "  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;");
    EXPECT_EQ(g_settings.DesDir, dir / "Music/");

    g_settings.LameBits = 12;
    ASSERT_TRUE(SaveSettings());
    // Wipes the 12 from memory, so it can come back only from the file.
    g_settings = EncoderSettings{};
    InitSettings();
    EXPECT_EQ(g_settings.LameBits, 12) << "a second start loads what the first one saved";
}

// Settings locations are fixed for the process on first use, so each start-up runs in a
// child of its own. Exits 0 when a message box said `expected`, 1 when none did.
int StartUpSays(const std::string& configHome, const std::string& expected)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends a child that hangs, for instance on opening a pipe nobody writes to. The signal
        // kills it, and the caller gets -1 instead of waiting for good.
        alarm(60);
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        RecordedBoxes boxes;
        SetMessageBoxes(&boxes);
        InitSettings();
        // _exit skips the exit handlers and output buffers inherited from the test process, which
        // would otherwise run or be printed twice.
        _exit(boxes.texts.find(expected) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EncoderSettings, StartUpSaysWhenTheSettingsFolderCannotBeCreated)
{
    TempDir dir;
    // A plain file in the way stops the folder from being created even for root, whom missing
    // permissions would not stop.
    std::ofstream(dir / "config") << "a file where the folder should be";
    EXPECT_EQ(StartUpSays(dir / "config", "Fail to create folder " + dir / "config/Tonvera !!"), 0);
}

TEST(EncoderSettings, StartUpSaysWhenConfigIniIsNotARegularFile)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "config/Tonvera");
    // Opening a named pipe for reading blocks until a writer appears, so start-up has to look at
    // the file type before it opens the file.
    ASSERT_EQ(mkfifo((dir / "config/Tonvera/Config.ini").c_str(), 0600), 0);
    EXPECT_EQ(StartUpSays(dir / "config", "Config.ini: not a regular file"), 0);
}

} // namespace
