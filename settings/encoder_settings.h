#pragma once
#include <array>
#include <cstdint>
#include <string>

// The process-wide encoder settings and output folder.
struct EncoderSettings {
    int16_t LameBits = 11;   // index into BitrateTable
    int16_t Freq = 0;        // 0 automatic, else index into FrequencyTable
    int16_t LameChannel = 0; // 0 automatic, 1 mono, 2 stereo, 3 joint stereo
    int16_t Id3v2Version = 4; // the MP3's tag: ID3v2.4 (4) or ID3v2.3 (3); 0 writes none
    int16_t FilesAtOnce = 0;    // files converted at once: 0 one per processor, else 1 to 16
    int16_t WhenFileFails = 0;  // 0 stops the batch at a failed file, 1 goes on with the next
    bool KeepFolderTree = false; // an MP3 from a folder added to the list keeps its place below that folder
    bool SkipExisting = false;   // a source whose MP3 is already at its destination is not converted again
    bool FullBand = false;       // no band limit (100 to 7000 Hz) on the way to the MP3
    bool SplitChapters = false;  // a book with chapters becomes one MP3 per chapter, not one with chapters
    std::string DesDir;      // output folder, ending with "/"
};

extern EncoderSettings g_settings;

inline constexpr std::array<int, 17> BitrateTable = {
    8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
inline constexpr std::array<uint32_t, 9> FrequencyTable = {
    0, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100};

// Channel modes of LameChannel.
inline constexpr int16_t kChannelAutomatic = 0;
inline constexpr int16_t kChannelMono = 1;
inline constexpr int16_t kChannelStereo = 2;
inline constexpr int16_t kChannelJointStereo = 3;
inline constexpr size_t kChannelModeCount = 4;

// The Id3v2Version values; any other value on file reads as the default.
inline constexpr int16_t kNoTags = 0;
inline constexpr int16_t kTagsId3v23 = 3;
inline constexpr int16_t kTagsId3v24 = 4;

// The FilesAtOnce values: 0 (Automatic) converts one file per processor.
inline constexpr int16_t kFilesAtOnceAutomatic = 0;
inline constexpr int16_t kMostFilesAtOnce = 16;

// The WhenFileFails values; any other value on file reads as kStopBatch.
inline constexpr int16_t kStopBatch = 0;
inline constexpr int16_t kGoOnWithNext = 1;

// The number of files the settings convert at once, for a machine with that many
// processors (0 when unknown): FilesAtOnce, or one per processor up to kMostFilesAtOnce.
size_t FilesAtOnce(const EncoderSettings& s, unsigned processors);

// Whether a two-channel MP3 is to share the bits of its channels (LAME's joint stereo)
// instead of coding them apart.
bool WantsJointStereo(const EncoderSettings& s);

// Bitrate in kbit/s for the settings' index (the default's when the index is out of range).
int SettingsBitrate(const EncoderSettings& s);

// The bitrate closest to kbps that the encoder takes at the output rate; the lower of two
// equally close ones.
uint32_t NearestBitrate(uint32_t rate, uint32_t kbps);

// The frequency the settings name, or 0 for the automatic choice (or an index out of range).
uint32_t SettingsFrequency(const EncoderSettings& s);

// The bitrate the MP3 is written at for an output rate: the chosen one when that rate
// takes it, else the nearest one it takes.
uint32_t WrittenBitrate(const EncoderSettings& s, uint32_t rate);

// The band every MP3 is limited to unless the settings ask for the full band.
inline constexpr uint32_t kSpeechBandLowHz = 100;
inline constexpr uint32_t kSpeechBandHighHz = 7000;

struct SettingsLocations {
    std::string folder;         // settings folder, no trailing separator
    std::string configIni;      // folder + "/Config.ini"
    std::string defaultOutput;  // default output folder with a trailing "/"
};

// Why a folder cannot be the output folder, or "" when it can. A control character is
// refused: Config.ini keeps one value per line, and the folder is shared with the desktop.
std::string OutputFolderProblem(const std::string& folder);

// True for a folder that does not start at the root: it would name a folder below
// whichever one the program runs in. Config.ini and the Options dialog refuse it.
bool IsRelativeFolder(const std::string& folder);

// The output folder as the settings keep it: the default for an empty one, and always
// ending with the separator.
std::string OutputFolderValue(const std::string& folder, const std::string& defaultOutput);

// Worked out on first use and kept for the run.
const SettingsLocations& Locations();

// Start-up: defaults, the settings folder created when missing (a message box when it
// cannot be), then Config.ini loaded, or created empty when absent.
void InitSettings();

// A relative output folder on file is replaced by the default, with a message box.
bool LoadSettings(EncoderSettings& s, const std::string& iniPath, const std::string& defaultOutput);
bool SaveSettings(const EncoderSettings& s, const std::string& iniPath);
bool LoadSettings();
bool SaveSettings();

std::string SettingsSummary(const EncoderSettings& s);
std::string SettingsSummary();

uint32_t NearestStandardFrequency(uint32_t sourceHz);

struct OutputFormat {
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint64_t totalSamples = 0;
};

OutputFormat DeriveOutputFormat(const EncoderSettings& s, uint32_t sourceChannels,
                                uint32_t sourceHz, uint64_t sourceTotalSamples);
