#pragma once
// Runs the real tonvera-cli binary as a child process with its own settings folder.
#include "temp_dir.h"

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

std::string FileContents(const std::string& path);

// The hidden part files (".<name>.XXXXXX.part") in folder of at least minBytes: the MP3s
// in progress there.
int PartFiles(const std::string& folder, uintmax_t minBytes);

// ffprobe's format tags of a file, key to value.
std::map<std::string, std::string> ProbeTags(const std::string& path);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// The same, sorted: the paths of files converted at once come in the order they end.
std::vector<std::string> SortedLines(const std::string& text);

struct CliResult {
    int status = -1; // exit status, or -1 when the process did not end by itself
    int signal = 0;  // the signal that ended the process, when one did
    std::string out;
    std::string err;
};

class CliRunner {
public:
    // XDG_CONFIG_HOME and HOME point into a temporary folder, never at the user's.
    CliRunner();

    std::string ConfigIni() const { return m_home / "config/Tonvera/Config.ini"; }
    const std::string& Home() const { return m_home.path(); }

    CliResult Run(const std::vector<std::string>& args, long fileSizeLimit = 0);

    // Starts the process; Finish waits (up to boundMs) and collects what it wrote. A
    // process still running then is killed, and its status is -1.
    pid_t Start(const std::vector<std::string>& args, long fileSizeLimit = 0);
    CliResult Finish(pid_t pid, int boundMs = 60000);
    // What the running process has written to standard error so far.
    std::string ErrorSoFar() const;

    // How the next processes start: in this working folder (removed after the child has
    // entered it, when `remove` is set), with standard output written to `stdoutPath`
    // instead of the collected file, and with these of the descriptors 0-2 closed.
    void SetWorkingFolder(const std::string& folder, bool remove);
    void SetStdout(const std::string& path) { m_stdoutPath = path; }
    void CloseStreams(std::vector<int> streams) { m_closedStreams = std::move(streams); }
    // Runs this executable instead of the tonvera-cli of the build.
    void SetProgram(const std::string& path) { m_program = path; }
    // Starts the next processes through this command (looked up on PATH), which gets
    // the program's path and arguments after its own.
    void SetWrapper(std::vector<std::string> command) { m_wrapper = std::move(command); }

private:
    TempDir m_home;
    std::string m_workingFolder;
    bool m_removeWorkingFolder = false;
    std::string m_stdoutPath;
    std::string m_program = TONVERA_CLI;
    std::vector<int> m_closedStreams;
    std::vector<std::string> m_wrapper;
};
