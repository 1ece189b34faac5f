#pragma once
#include "settings/encoder_settings.h"

#include <optional>
#include <string>
#include <vector>

// The command line of tonvera-cli:
//   [-o DIR] [-b KBPS] [-r HZ|auto] [-c auto|mono|stereo|joint] [-j N] [--keep-going] [--tree]
//   [--skip-existing] [--full-band] [--split-chapters] [--no-tags] [--id3v2.3] [--save] [-q] [-0]
//   FILE|FOLDER...
struct CliOptions {
    std::optional<std::string> outputFolder; // absolute, ending with "/"
    std::optional<int16_t> lameBits;         // index into BitrateTable
    std::optional<int16_t> freq;             // 0 automatic, else index into FrequencyTable
    std::optional<int16_t> lameChannel;      // 0 automatic, 1 mono, 2 stereo, 3 joint stereo
    std::optional<long> jobs;                // files converted at once; Config.ini's when not given
    bool keepGoing = false;    // a failed file does not stop the batch
    bool tree = false;         // each MP3 at its source's place below the FOLDER it was found in
    bool skipExisting = false; // a source whose MP3 exists is not converted again
    bool fullBand = false;     // no band limit: the low-pass and high-pass filters are left out
    bool splitChapters = false; // a book with chapters becomes one MP3 per chapter
    bool noTags = false; // no ID3v2 tag, whatever Config.ini says
    bool id3v23 = false; // the tag as ID3v2.3 instead of 2.4
    bool save = false;
    bool quiet = false;
    bool nul = false; // paths on standard output end with NUL, not a line break
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;
};

// Each file at once holds its own stage threads and rings (8 MiB).
constexpr long kMaxJobs = 64;

// False with a one-line reason (naming the valid values of a bad value) on a usage error.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The options given override the settings loaded from Config.ini. A number of files at
// once above what Config.ini can keep (16) is used for the run alone.
void ApplyCliOptions(const CliOptions& options, EncoderSettings& settings);

std::string UsageText();
