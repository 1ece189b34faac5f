/*
 * Turns the command line into a ProgramArguments record and builds the help text. Parsing is one
 * pass from left to right that prints nothing; the action it returns carries the result. The help
 * text is put together on each call, since it names the settings file and the manual's location.
 */
#include "app/program_arguments.h"

#include "settings/encoder_settings.h"

#include "tonvera_version.h"

#include <QUrl>

namespace {

bool IsOption(const std::string& arg)
{
    // A lone "-" and an empty argument are no options, so both are listed as files.
    return arg.size() > 1 && arg[0] == '-';
}

// The installed manual as a path when it is a local page, else the address.
std::string ManualLocation()
{
    const QUrl url(QStringLiteral(TONVERA_HOMEPAGE));
    return (url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString();
}

} // namespace

ProgramArguments ParseProgramArguments(const std::vector<std::string>& args)
{
    ProgramArguments parsed;
    bool operandsOnly = false;
    for (const std::string& arg : args) {
        // Once "--" was seen this test takes everything, a second "--" included: "-- -a.mp4 --"
        // lists two files.
        if (operandsOnly || !IsOption(arg)) {
            parsed.files.push_back(arg);
        } else if (arg == "--") {
            operandsOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            // Drops the files and any error gathered so far: "-x --help" gives Help.
            return {ProgramArguments::Action::Help, {}, {}};
        } else if (arg == "--version") {
            return {ProgramArguments::Action::Version, {}, {}};
        } else if (parsed.error.empty()) {
            // The first unknown option is kept: "-x -y" names -x.
            parsed.error = "unknown option '" + arg + "'";
        }
    }
    // Decided after the loop, so a --help or --version behind an unknown option still wins.
    if (!parsed.error.empty())
        parsed.action = ProgramArguments::Action::UsageError;
    return parsed;
}

std::string ProgramUsageText()
{
    return "Usage: tonvera [FILE|FOLDER...]\n"
           "Converts the AAC audio of MP4 files to constant-bitrate MP3 files, in a window.\n"
           "\n"
           "Opens the main window with each FILE listed and the .mp4, .m4a and .m4b files\n"
           "of each FOLDER, searched recursively. When the program already runs for this\n"
           "user and display, the running window gets the files and comes to the front,\n"
           "and this start ends.\n"
           "\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n"
           "  --          take every later argument as a FILE or FOLDER, even one that\n"
           "              starts with -\n"
           "\n"
           "The toolkit's own options (-platform, -style, ...) are taken as well.\n"
           "The settings are kept in " + Locations().configIni + ", which\n"
           "tonvera-cli, the command-line converter, shares ('tonvera-cli --help').\n"
           "The manual: " + ManualLocation() + "\n";
}
