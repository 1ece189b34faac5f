/*
 * Holds the process-wide encoder settings, moves them between g_settings and Config.ini, and works
 * out from them what an MP3 gets: bitrate, frequency, channels and length. InitSettings has to run
 * before the settings are used, since it fills in the default output folder and then loads the
 * file. Loading puts each number through a range check, so a damaged value falls back to a default
 * instead of indexing past a table. The overloads without arguments work on g_settings and the
 * paths from Locations; the others take the settings to work on from the caller.
 */
#include "settings/encoder_settings.h"

#include "lame_enc/bitrate_table.h"
#include "platform/folders.h"
#include "platform/format_text.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cstdio>

EncoderSettings g_settings;

namespace {

// Config.ini is edited by hand too; an index outside its table would read past the
// table, so it falls back to the default.
int16_t IndexOrDefault(int value, size_t tableSize, int16_t def)
{
    // The sign is tested before the cast, which would turn a negative value into a huge index.
    // Against the 17 bitrates, 16 is kept, while 17 and -1 both give the default.
    return value >= 0 && static_cast<size_t>(value) < tableSize ? static_cast<int16_t>(value) : def;
}

// The longest path the system takes (PATH_MAX less the terminating zero); a longer value
// could not name a folder, so nothing shorter is ever cut.
constexpr size_t kLongestPath = 4095;

// The valid values are 0, 3 and 4 with a gap between them, so a plain range check would let 1 and
// 2 through; both read as 4 here.
int16_t TagVersionOrDefault(int value)
{
    return value == kNoTags || value == kTagsId3v23 ? static_cast<int16_t>(value) : kTagsId3v24;
}

// A count outside first to last reads as the default.
int16_t InRangeOrDefault(int value, int first, int last, int16_t def)
{
    // The comparison is made on the int, before it is narrowed: 65537 cut to 16 bits first would
    // pass as 1.
    return value >= first && value <= last ? static_cast<int16_t>(value) : def;
}

// The output folder Config.ini names, or the default where it names none the program
// may write to. A relative folder would be found from wherever the program was started
// (a "../../etc" from the home folder is /etc): it is refused, and the user told.
std::string StoredOutputFolder(const std::string& folder, const std::string& defaultOutput)
{
    // Tested first, so a folder with a control character never reaches the message box below; it
    // gives way to the default without a message.
    if (!OutputFolderProblem(folder).empty())
        return defaultOutput;
    // An empty folder does not count as relative, so it passes on to OutputFolderValue and becomes
    // the default with no warning.
    if (IsRelativeFolder(folder)) {
        ShowMessageBox("The output folder \"" + folder + "\" in Config.ini is not an absolute path; the default output folder " +
                           defaultOutput + " is used instead.",
                       MB_OK | MB_ICONWARNING);
        return defaultOutput;
    }
    return OutputFolderValue(folder, defaultOutput);
}

} // namespace

size_t FilesAtOnce(const EncoderSettings& s, unsigned processors)
{
    // A chosen count is kept even above the number of processors: 12 stays 12 on a machine with 4.
    // A count outside 1 to 16 is handled as automatic.
    if (s.FilesAtOnce >= 1 && s.FilesAtOnce <= kMostFilesAtOnce)
        return static_cast<size_t>(s.FilesAtOnce);
    // Automatic gives 4 for 4 processors, 16 for 32, and 1 when the number is unknown (0), so that
    // at least one file is converted.
    return processors == 0 ? 1 : std::min<size_t>(processors, kMostFilesAtOnce);
}

std::string OutputFolderProblem(const std::string& folder)
{
    for (const char c : folder) {
        // Where char is signed, the bytes of a UTF-8 letter such as é are negative; without the
        // cast they would fall below 0x20 and the folder would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "the output folder must not hold a control character (such as a line break or a tab)";
    }
    return {};
}

bool IsRelativeFolder(const std::string& folder)
{
    return !folder.empty() && folder.front() != '/';
}

std::string OutputFolderValue(const std::string& folder, const std::string& defaultOutput)
{
    if (folder.empty())
        return defaultOutput;
    // The empty folder has to be gone by now, as back() needs a character. "/music" becomes
    // "/music/", and "/" stays as it is.
    return folder.back() == '/' ? folder : folder + '/';
}

bool WantsJointStereo(const EncoderSettings& s)
{
    return s.LameChannel == kChannelJointStereo;
}

int SettingsBitrate(const EncoderSettings& s)
{
    // The index is checked here as well, because settings can be filled in without LoadSettings.
    // The fallback index 11 is 128 kbit/s.
    return BitrateTable[IndexOrDefault(s.LameBits, BitrateTable.size(), 11)];
}

uint32_t NearestBitrate(uint32_t rate, uint32_t kbps)
{
    // Starting from kbps means that a rate with no allowed bitrates gives the requested one back.
    uint32_t best = kbps;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t allowed : LayerIIIBitrates(rate)) {
        // The smaller is taken from the larger because an unsigned difference would wrap around
        // below zero.
        const uint32_t distance = allowed > kbps ? allowed - kbps : kbps - allowed;
        // The strict comparison keeps the first of two equally close bitrates, which is the lower
        // one as long as the list ascends: 144 between 128 and 160 gives 128.
        if (distance < bestDistance) {
            best = allowed;
            bestDistance = distance;
        }
    }
    return best;
}

uint32_t SettingsFrequency(const EncoderSettings& s)
{
    // Entry 0 of the table is 0, so the automatic choice and an index out of range both come out
    // as 0, which callers must not take for a real rate.
    return FrequencyTable[IndexOrDefault(s.Freq, FrequencyTable.size(), 0)];
}

uint32_t WrittenBitrate(const EncoderSettings& s, uint32_t rate)
{
    return NearestBitrate(rate, static_cast<uint32_t>(SettingsBitrate(s)));
}

const SettingsLocations& Locations()
{
    // The static is set up once, even when several threads call first, so the references handed
    // out stay valid and unchanged for the run.
    static const SettingsLocations locations = [] {
        SettingsLocations l;
        l.folder = SettingsFolder();
        l.configIni = l.folder + "/Config.ini";
        l.defaultOutput = DefaultOutputFolder();
        return l;
    }();
    return locations;
}

void InitSettings()
{
    const SettingsLocations& l = Locations();
    // The defaults go in before anything can fail, so each path below leaves usable settings.
    // DesDir needs its own line because the struct leaves it empty.
    g_settings = EncoderSettings{};
    g_settings.DesDir = l.defaultOutput;
    if (!IsFolder(l.folder) && !CreateFolderTree(l.folder))
        ShowMessageBox("Fail to create folder " + l.folder + " !!", MB_OK);
    // Asked before the existence test, so a file that cannot be read is neither loaded nor
    // replaced. The "wb" below would empty an existing file and is reached only when none is
    // there.
    const std::string problem = ProfileFileProblem(l.configIni);
    if (!problem.empty()) {
        ShowMessageBox("Cannot read " + l.configIni + ": " + problem + ". The default settings are used.",
                       MB_OK | MB_ICONWARNING);
    } else if (PathExists(l.configIni)) {
        LoadSettings();
    } else if (FILE* f = std::fopen(l.configIni.c_str(), "wb")) {
        std::fclose(f);
    }
}

// The default is given twice for most numbers, once for a missing key and once for a value out of
// range; the two must stay equal. The result is true even when values fell back.
bool LoadSettings(EncoderSettings& s, const std::string& iniPath, const std::string& defaultOutput)
{
    s.LameBits = IndexOrDefault(GetPrivateProfileInt("MP3", "LameBits", 11, iniPath), BitrateTable.size(), 11);
    s.LameChannel = IndexOrDefault(GetPrivateProfileInt("MP3", "LameChannel", 0, iniPath), kChannelModeCount, 0);
    s.Freq = IndexOrDefault(GetPrivateProfileInt("MP3", "Freq", 0, iniPath), FrequencyTable.size(), 0);
    s.Id3v2Version = TagVersionOrDefault(GetPrivateProfileInt("MP3", "Id3v2Version", kTagsId3v24, iniPath));
    s.FilesAtOnce = InRangeOrDefault(GetPrivateProfileInt("BATCH", "FilesAtOnce", kFilesAtOnceAutomatic, iniPath),
                                     kFilesAtOnceAutomatic, kMostFilesAtOnce, kFilesAtOnceAutomatic);
    s.WhenFileFails = InRangeOrDefault(GetPrivateProfileInt("BATCH", "WhenFileFails", kStopBatch, iniPath), kStopBatch,
                                       kGoOnWithNext, kStopBatch);
    s.FullBand = GetPrivateProfileInt("MP3", "FullBand", 0, iniPath) != 0;
    s.KeepFolderTree = GetPrivateProfileInt("OUTPUT", "KeepFolderTree", 0, iniPath) != 0;
    s.SplitChapters = GetPrivateProfileInt("OUTPUT", "SplitChapters", 0, iniPath) != 0;
    s.SkipExisting = GetPrivateProfileInt("OUTPUT", "SkipExisting", 0, iniPath) != 0;
    const std::string folder = GetPrivateProfileString("OUTPUT", "DesDir", defaultOutput, iniPath, kLongestPath);
    s.DesDir = StoredOutputFolder(folder, defaultOutput);
    return true;
}

// A DesDir with a control character makes the result false and brings up the error box, yet the
// other values are still written.
bool SaveSettings(const EncoderSettings& s, const std::string& iniPath)
{
    // A folder the settings cannot keep is never written; the one on file stays.
    bool ok = OutputFolderProblem(s.DesDir).empty() && WritePrivateProfileString("OUTPUT", "DesDir", s.DesDir, iniPath);
    // The write stands to the left of "&& ok" so that it is carried out even after an earlier one
    // failed; the other way round, the first failure would skip the rest.
    ok = WritePrivateProfileString("MP3", "LameBits", FormatText("%d", s.LameBits), iniPath) && ok;
    ok = WritePrivateProfileString("MP3", "LameChannel", FormatText("%d", s.LameChannel), iniPath) && ok;
    ok = WritePrivateProfileString("MP3", "Freq", FormatText("%d", s.Freq), iniPath) && ok;
    ok = WritePrivateProfileString("MP3", "Id3v2Version", FormatText("%d", s.Id3v2Version), iniPath) && ok;
    ok = WritePrivateProfileString("BATCH", "FilesAtOnce", FormatText("%d", s.FilesAtOnce), iniPath) && ok;
    ok = WritePrivateProfileString("BATCH", "WhenFileFails", FormatText("%d", s.WhenFileFails), iniPath) && ok;
    ok = WritePrivateProfileString("MP3", "FullBand", FormatText("%d", s.FullBand ? 1 : 0), iniPath) && ok;
    ok = WritePrivateProfileString("OUTPUT", "KeepFolderTree", FormatText("%d", s.KeepFolderTree ? 1 : 0), iniPath) && ok;
    ok = WritePrivateProfileString("OUTPUT", "SplitChapters", FormatText("%d", s.SplitChapters ? 1 : 0), iniPath) && ok;
    ok = WritePrivateProfileString("OUTPUT", "SkipExisting", FormatText("%d", s.SkipExisting ? 1 : 0), iniPath) && ok;
    if (!ok)
        ShowMessageBox("An error occurred while saving settings!", MB_OK | MB_ICONERROR);
    return ok;
}

bool LoadSettings()
{
    return LoadSettings(g_settings, Locations().configIni, Locations().defaultOutput);
}

bool SaveSettings()
{
    return SaveSettings(g_settings, Locations().configIni);
}

// The default settings read "  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech
// Band;".
std::string SettingsSummary(const EncoderSettings& s)
{
    // A chosen frequency fixes the bitrate the MP3 gets; the automatic one follows each file.
    const uint32_t rate = SettingsFrequency(s);
    std::string text = rate == 0 ? FormatText("CBR %3d kbps; Automatic Frequency;", SettingsBitrate(s))
                                 : FormatText("CBR %3u kbps; %5u Hz;", WrittenBitrate(s, rate), rate);
    switch (s.LameChannel) {
    case 0: text += " Automatic Channel;"; break;
    case 1: text += " Mono;"; break;
    case 2: text += " Stereo;"; break;
    case 3: text += " Joint Stereo;"; break;
    default: break;
    }
    text += s.FullBand ? " Full Band;" : " Speech Band;";
    if (s.SplitChapters)
        text += " One File per Chapter;";
    return "  MP3:  " + text;
}

std::string SettingsSummary()
{
    return SettingsSummary(g_settings);
}

uint32_t NearestStandardFrequency(uint32_t sourceHz)
{
    // Starts at 1 because entry 0 stands for automatic. The table must ascend for the first match
    // to be the closest rate not below the source: 22000 gives 22050, while 48000 runs off the end
    // and gives 44100.
    for (size_t i = 1; i < FrequencyTable.size(); ++i) {
        if (FrequencyTable[i] >= sourceHz)
            return FrequencyTable[i];
    }
    return 44100;
}

OutputFormat DeriveOutputFormat(const EncoderSettings& s, uint32_t sourceChannels,
                                uint32_t sourceHz, uint64_t sourceTotalSamples)
{
    OutputFormat out;
    if (s.LameChannel == kChannelAutomatic)
        out.channels = sourceChannels < 2 ? sourceChannels : 2;
    else
        out.channels = s.LameChannel == kChannelMono ? 1 : 2;
    out.rate = s.Freq == 0 ? NearestStandardFrequency(sourceHz) : SettingsFrequency(s);
    // Leaves before the division by zero; channels and rate are already set, and totalSamples
    // stays 0.
    if (sourceHz == 0 || sourceChannels == 0)
        return out;
    // Samples are counted over all channels, so the channel counts belong in the ratio: one second
    // of 44100 Hz stereo (88200 samples) as 22050 Hz mono has the ratio 0.25 and gives 22050.
    const double ratio = (double(out.channels) * double(out.rate)) / (double(sourceHz) * double(sourceChannels));
    out.totalSamples = static_cast<uint64_t>(ratio * double(sourceTotalSamples));
    if (out.channels > 0)
        out.totalSamples -= out.totalSamples % out.channels;
    return out;
}
