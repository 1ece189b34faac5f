/*
 * Runs the program in a forked child whose home and settings lie in a temporary folder, and
 * gathers its exit status and output from there. Start prepares the arguments and environment
 * before it forks; Finish polls for the end, kills a child that overstays and reads the output
 * files back. Those files have fixed names and are truncated by each start, so one run has to be
 * finished before the next begins.
 */
#include "cli_runner.h"

#include "fixtures.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A folder that does not exist yet counts as 0 instead of throwing, so a test can poll before the
// program has created it.
int PartFiles(const std::string& folder, uintmax_t minBytes)
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        count += name.front() == '.' && name.ends_with(".part") && entry.file_size(ec) >= minBytes;
    }
    return count;
}

std::string FileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\n\nb\n" gives "a", "" and "b": empty lines in the middle are kept, but a final line end
    // adds none.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines = Lines(text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::map<std::string, std::string> ProbeTags(const std::string& path)
{
    const CommandResult r = RunCommand("ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 " +
                                       ShellQuote(path));
    std::map<std::string, std::string> tags;
    for (const std::string& line : Lines(r.out)) {
        const size_t eq = line.find('=');
        // The first '=' splits the line, so "TAG:title=a=b" gives the key "title" and the value
        // "a=b".
        if (line.rfind("TAG:", 0) == 0 && eq != std::string::npos)
            tags[line.substr(4, eq - 4)] = line.substr(eq + 1);
    }
    return tags;
}

namespace {

std::vector<std::string> ChildEnvironment(const std::string& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The inherited entries are dropped first, because with duplicates it would be unclear
        // which one the child finds.
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    return env;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the exec; the null at
// the end is what exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

CliRunner::CliRunner() = default;

pid_t CliRunner::Start(const std::vector<std::string>& args, long fileSizeLimit)
{
    // With a wrapper, its first word becomes argv[0] and is what execvpe looks up; without one,
    // that is the program itself.
    std::vector<std::string> argv = m_wrapper;
    argv.push_back(m_program);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(m_home.path());
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    const std::string out = m_stdoutPath.empty() ? m_home / "stdout" : m_stdoutPath;
    const std::string err = m_home / "stderr";

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int in = open("/dev/null", O_RDONLY);
    // Opened before the chdir below, so a relative output path is taken from the test's own
    // working folder.
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
        _exit(126);
    if (!m_workingFolder.empty() && chdir(m_workingFolder.c_str()) != 0)
        _exit(126);
    // Works only on an empty folder, and comes after the chdir so that the child is left in a
    // folder that no longer exists.
    if (m_removeWorkingFolder && rmdir(m_workingFolder.c_str()) != 0)
        _exit(126);
    // Comes after the dup2 calls, which would otherwise open these descriptors again.
    for (const int stream : m_closedStreams)
        close(stream);
    if (fileSizeLimit > 0) {
        // The limit outlasts the exec and covers every file the child writes, its collected output
        // included.
        rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
}

void CliRunner::SetWorkingFolder(const std::string& folder, bool remove)
{
    m_workingFolder = folder;
    m_removeWorkingFolder = remove;
}

CliResult CliRunner::Finish(pid_t pid, int boundMs)
{
    CliResult result;
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < boundMs && (ended = waitpid(pid, &status, WNOHANG)) == 0; waited += 10)
        usleep(10000);
    // The second wait reaps the killed child. Status stays -1 and signal 0, which tells a timeout
    // from a child that died of a signal itself.
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (ended == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (ended == pid && WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = FileContents(m_home / "stdout");
    result.err = FileContents(m_home / "stderr");
    return result;
}

CliResult CliRunner::Run(const std::vector<std::string>& args, long fileSizeLimit)
{
    return Finish(Start(args, fileSizeLimit));
}

std::string CliRunner::ErrorSoFar() const
{
    return FileContents(m_home / "stderr");
}
