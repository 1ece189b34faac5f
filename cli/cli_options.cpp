/*
 * Turns the command line into CliOptions, merges these into the encoder settings and builds the
 * help text. ParseCliOptions walks the arguments once and sorts each into an input, a switch or an
 * option with a value. A value is checked as soon as it is met and stored in the form the settings
 * use. An optional left empty or a switch left off makes ApplyCliOptions keep the setting as it
 * was, so the settings must hold their defaults before that call.
 */
#include "cli/cli_options.h"

#include "library/input_files.h"
#include "platform/system_error.h"

namespace {

std::optional<long> Number(const std::string& text)
{
    // Digits only, so a sign, a space or a decimal point is refused. At most 9 digits fit even a
    // 32-bit long, so std::stol cannot throw here.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(text);
}

// Lists the table from entry first on. A space goes in only once the list has text, so an empty
// lead leaves no leading space and "auto" is followed by one.
template <typename Table>
std::string ValueList(const Table& table, size_t first, const char* lead)
{
    std::string list = lead;
    for (size_t i = first; i < table.size(); ++i)
        list += (list.empty() ? "" : " ") + std::to_string(table[i]);
    return list;
}

// Gives the position in the table, not the value, because the settings store positions. Entries
// before first cannot be chosen by number, and text that is no number ends the loop before its
// first pass.
template <typename Table>
std::optional<int16_t> IndexOf(const Table& table, size_t first, const std::string& text)
{
    const std::optional<long> value = Number(text);
    for (size_t i = first; value && i < table.size(); ++i) {
        if (static_cast<long>(table[i]) == *value)
            return static_cast<int16_t>(i);
    }
    return std::nullopt;
}

std::optional<int16_t> ChannelMode(const std::string& text)
{
    if (text == "auto")
        return kChannelAutomatic;
    if (text == "mono")
        return kChannelMono;
    if (text == "stereo")
        return kChannelStereo;
    if (text == "joint")
        return kChannelJointStereo;
    return std::nullopt;
}

// The absolute folder with its separator; false with the reason when it has none.
bool OutputFolder(const std::string& text, std::string& folder, std::string& error)
{
    // An empty text means no problem was found; it also leaves error empty for the steps below.
    error = OutputFolderProblem(text);
    if (!error.empty()) {
        error += " (-o)";
        return false;
    }
    int failure = 0;
    folder = AbsolutePath(text, failure);
    if (failure != 0) {
        error = "cannot resolve the output folder '" + text + "' (-o): " + SystemErrorText(failure);
        return false;
    }
    folder = OutputFolderValue(folder, folder);
    return true;
}

// Takes the option's value; false with the reason when it is bad.
bool TakeValue(char option, const std::string& value, CliOptions& options, std::string& error)
{
    // The caller passes only the letters o, b, r, c and j, so the default case is -c. A letter
    // added there needs its own case here, or its value would be read as a channel mode.
    switch (option) {
    case 'o':
        if (value.empty()) {
            error = "the output folder (-o) must not be empty";
            return false;
        }
        // The folder goes into the options only once it is resolved; on failure OutputFolder has
        // already filled in the reason.
        if (std::string folder; OutputFolder(value, folder, error)) {
            options.outputFolder = folder;
            return true;
        }
        return false;
    case 'b':
        // The result is assigned before it is checked, so a bad value also clears one taken from
        // an earlier -b.
        options.lameBits = IndexOf(BitrateTable, 0, value);
        if (!options.lameBits)
            error = "invalid bitrate '" + value + "' (-b); valid values: " + ValueList(BitrateTable, 0, "");
        return options.lameBits.has_value();
    case 'r':
        // Index 0 stands for "auto", which is why the search and the list of valid values both
        // start at entry 1.
        options.freq = value == "auto" ? std::optional<int16_t>(0) : IndexOf(FrequencyTable, 1, value);
        if (!options.freq)
            error = "invalid frequency '" + value + "' (-r); valid values: " + ValueList(FrequencyTable, 1, "auto");
        return options.freq.has_value();
    case 'j':
        options.jobs = Number(value);
        if (!options.jobs || *options.jobs < 1 || *options.jobs > kMaxJobs) {
            // Number may have returned a value outside the range, such as 0; without the reset,
            // has_value below would accept it.
            options.jobs.reset();
            error = "invalid number of files at once '" + value + "' (-j); valid values: 1 to " + std::to_string(kMaxJobs);
        }
        return options.jobs.has_value();
    default:
        options.lameChannel = ChannelMode(value);
        if (!options.lameChannel)
            error = "invalid channel mode '" + value + "' (-c); valid values: auto mono stereo joint";
        return options.lameChannel.has_value();
    }
}

// Compares the whole argument, so switches cannot be joined: "-q0" matches nothing here and ends
// as an unknown option. False only means that the argument is not a switch.
bool TakeSwitch(const std::string& arg, CliOptions& options)
{
    if (arg == "--save")
        options.save = true;
    else if (arg == "--tree")
        options.tree = true;
    else if (arg == "--keep-going")
        options.keepGoing = true;
    else if (arg == "--skip-existing")
        options.skipExisting = true;
    else if (arg == "--full-band")
        options.fullBand = true;
    else if (arg == "--split-chapters")
        options.splitChapters = true;
    else if (arg == "-q")
        options.quiet = true;
    else if (arg == "-0" || arg == "--null")
        options.nul = true;
    else if (arg == "--help" || arg == "-h")
        options.help = true;
    else if (arg == "--version")
        options.version = true;
    else if (arg == "--no-tags")
        options.noTags = true;
    else if (arg == "--id3v2.3")
        options.id3v23 = true;
    else
        return false;
    return true;
}

} // namespace

// Stops at the first bad argument with the reason in error; what was taken before it stays in
// options. When an option with a value is repeated, the last one wins.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are too short to be options and count as inputs, as
        // does everything after "--", so a file named "-q" can still be given.
        if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
            options.inputs.push_back(arg);
        } else if (arg == "--") {
            operandsOnly = true;
        } else if (TakeSwitch(arg, options)) {
            continue;
        } else if (std::string("obrcj").find(arg[1]) != std::string::npos) {
            // "-o DIR" or "-oDIR"
            if (arg.size() == 2 && i + 1 == args.size()) {
                error = "option '" + arg + "' needs a value";
                return false;
            }
            // "-b128" carries its value from the third character on; "-b 128" takes the next
            // argument, and ++i keeps the loop from reading it again as an input. The check above
            // guarantees that this argument exists.
            const std::string value = arg.size() > 2 ? arg.substr(2) : args[++i];
            if (!TakeValue(arg[1], value, options, error))
                return false;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

// Only choices that have a setting are copied; the inputs and switches such as save, quiet and nul
// stay in options for the caller.
void ApplyCliOptions(const CliOptions& options, EncoderSettings& settings)
{
    if (options.outputFolder)
        settings.DesDir = *options.outputFolder;
    if (options.lameBits)
        settings.LameBits = *options.lameBits;
    if (options.freq)
        settings.Freq = *options.freq;
    if (options.lameChannel)
        settings.LameChannel = *options.lameChannel;
    // The switches turn a choice on; Config.ini may have turned it on already.
    if (options.tree)
        settings.KeepFolderTree = true;
    if (options.skipExisting)
        settings.SkipExisting = true;
    if (options.fullBand)
        settings.FullBand = true;
    if (options.splitChapters)
        settings.SplitChapters = true;
    if (options.id3v23)
        settings.Id3v2Version = kTagsId3v23;
    // Comes after the ID3v2.3 choice because both write the same setting: with both switches
    // given, no tags are written.
    if (options.noTags)
        settings.Id3v2Version = kNoTags;
    // A count above kMostFilesAtOnce is not put into the settings, which keep their own value; the
    // number asked for remains in options.jobs.
    if (options.jobs && *options.jobs <= kMostFilesAtOnce)
        settings.FilesAtOnce = static_cast<int16_t>(*options.jobs);
    if (options.keepGoing)
        settings.WhenFileFails = kGoOnWithNext;
}

// The bitrates, frequencies and the -j limit come from the same tables and constant that TakeValue
// checks against, so they follow a change there. The channel modes and the default of at most 16
// are plain text and must be kept in step by hand.
std::string UsageText()
{
    return "Usage: tonvera-cli [-o DIR] [-b KBPS] [-r HZ|auto] [-c auto|mono|stereo|joint] [-j N]\n"
           "                   [--keep-going] [--tree] [--skip-existing] [--full-band]\n"
           "                   [--split-chapters] [--no-tags] [--id3v2.3] [--save] [-q] [-0]\n"
           "                   FILE|FOLDER...\n"
           "Converts the AAC audio of MP4 files to constant-bitrate MP3 files.\n"
           "\n"
           "  -o DIR      output folder\n"
           "  -b KBPS     bitrate: " + ValueList(BitrateTable, 0, "") + "\n"
           "  -r HZ|auto  sampling frequency: " + ValueList(FrequencyTable, 1, "auto") + "\n"
           "  -c MODE     channels: auto, mono, stereo or joint (joint stereo)\n"
           "  -j N        convert N files at once, 1 to " + std::to_string(kMaxJobs) + " (by default one per\n"
           "              processor, at most 16); the log of each file is shown once it is done\n"
           "  --keep-going\n"
           "              go on with the next file when a file fails, instead of stopping\n"
           "              the batch; the failed files are listed at the end\n"
           "  --tree      put each MP3 at its source's place below the FOLDER it was\n"
           "              found in, creating the folders as needed\n"
           "  --skip-existing\n"
           "              leave out a source whose MP3 already exists, instead of\n"
           "              writing \"song (2).mp3\"; it counts as converted\n"
           "  --full-band keep the whole band of the sound, for music (by default it is\n"
           "              limited to 100-7000 Hz, for speech)\n"
           "  --split-chapters\n"
           "              one MP3 per chapter of a book with chapters, \"NN - Title.mp3\"\n"
           "              in a folder named after the book (by default one MP3 that\n"
           "              carries the chapters); a book's chapters convert side by side\n"
           "              as files do\n"
           "  --no-tags   leave the MP4's tags and covers out of the MP3\n"
           "  --id3v2.3   write the tag as ID3v2.3 for older players (default ID3v2.4)\n"
           "  --save      keep the settings in effect in Config.ini as the new defaults\n"
           "              (without FILE, only saves them)\n"
           "  -q          report errors only\n"
           "  -0, --null  end each path on standard output with NUL instead of a line break\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n"
           "\n"
           "Options not given take their values from " + Locations().configIni + ",\n"
           "which the desktop program shares. A FOLDER is searched recursively for .mp4,\n"
           ".m4a and .m4b files; a FILE is taken whatever its extension. An existing MP3\n"
           "is never overwritten: the new one gets a free name such as \"song (2).mp3\".\n"
           "\n"
           "Standard output lists the path of each MP3 converted completely, one per line;\n"
           "the log goes to standard error.\n"
           "\n"
           "Exit status: 0 every file converted; 1 a file was skipped, a conversion failed, or\n"
           "standard output or --save could not be written; 2 usage error or no readable\n"
           "file; 128 + the signal number when interrupted (130 for Ctrl+C, 143 for SIGTERM,\n"
           "129 for SIGHUP).\n";
}
