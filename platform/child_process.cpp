#include "platform/child_process.h"

#include "platform/ticks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string SignalWords(int signal)
{
    switch (signal) {
    case SIGSEGV: return "segmentation fault";
    case SIGBUS: return "bus error";
    case SIGILL: return "illegal instruction";
    case SIGFPE: return "arithmetic fault";
    case SIGABRT: return "aborted";
    case SIGKILL: return "killed";
    case SIGXCPU: return "exceeded its CPU time";
    case SIGXFSZ: return "tried to write a file";
    case SIGSYS: return "a forbidden system call";
    case SIGPIPE: return "broken pipe";
    }
    std::string text = strsignal(signal);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

bool MakePipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // A larger pipe lets the reader run ahead of the ring by a few hundred frames; where
    // the system refuses, the default size only costs more wake-ups.
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    return true;
}

bool MakeSocketPair(int ends[2])
{
    return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
}

int SpawnProcess(const std::string& program, const std::vector<std::string>& args, int input, int output,
                 int error)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    // Descriptors of other files (another task's output, another reader's pipe) stay here.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // A group of its own: Ctrl+C at the terminal stops the program, which ends its
    // helpers itself, instead of killing them under it as if they had failed.
    // Nor does it inherit a blocked or ignored signal of ours: its limits signal it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        errno = result;
        return -1;
    }
    return pid;
}

void KillProcess(int pid)
{
    if (pid > 0)
        kill(pid, SIGKILL);
}

int ReapProcess(int pid, uint32_t graceMs)
{
    const uint32_t start = GetTickCount();
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        if (GetTickCount() - start >= graceMs)
            break;
        // A reader that sent its last record is gone within a millisecond or two.
        Sleep(1);
    }
    KillProcess(pid);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

bool ProcessEnded(int pid, int& status)
{
    for (;;) {
        int waited = 0;
        const pid_t done = waitpid(pid, &waited, WNOHANG);
        if (done == pid) {
            status = waited;
            return true;
        }
        if (done == 0)
            return false;
        if (errno != EINTR) {
            status = -1;
            return true;
        }
    }
}

std::string DescribeWaitStatus(int status)
{
    if (status < 0)
        return "lost";
    if (WIFSIGNALED(status))
        return SignalWords(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "exit status " + std::to_string(WEXITSTATUS(status));
    return {};
}

bool ExitedWith(int status, int code)
{
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string ExecutableFolder()
{
    char path[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return {};
    std::string folder(path, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}
