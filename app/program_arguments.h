#pragma once
#include <string>
#include <vector>

// What a start of the desktop program was asked for on its command line.
struct ProgramArguments {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::vector<std::string> files; // the FILE and FOLDER arguments, as given
    std::string error;              // for UsageError: what was wrong
};

// Reads the arguments after the program's name. --help (-h) and --version win over
// everything else before "--"; after "--" every argument is a FILE or FOLDER. Another
// argument that starts with "-" is a usage error. Needs no display, so it can run
// before the toolkit starts.
ProgramArguments ParseProgramArguments(const std::vector<std::string>& args);

// The text --help prints.
std::string ProgramUsageText();
