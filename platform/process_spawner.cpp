#include "platform/process_spawner.h"

#include "platform/child_process.h"
#include "platform/descriptor_io.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The spawner's first message, sent once it knows its socket is its parent's.
constexpr char kGreeting[8] = {'T', 'V', 'S', 'P', 'A', 'W', 'N', '1'};
// Each request starts with this, then its arguments, each ended by a NUL.
constexpr char kRequestMark[4] = {'T', 'V', 'R', 'Q'};
constexpr size_t kMostRequestBytes = 4096;
constexpr size_t kMostArguments = 16;
constexpr int kRequestDescriptors = 3;
// Room for more descriptors than a request brings, so that extra ones are taken (and
// closed) rather than cut off.
constexpr int kMostReceived = 8;

// A spawner greets and answers within milliseconds; these bounds only catch one that hangs.
constexpr uint32_t kGreetingMs = 5000;
constexpr uint32_t kReplyMs = 5000;
// A spawner whose socket closed exits at once; past this it is killed.
constexpr uint32_t kEndGraceMs = 1000;

struct Reply {
    int32_t pid = -1;
    int32_t error = 0;
};

bool MakeMessagePair(int ends[2])
{
    return socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0;
}

bool ReadMessage(int fd, void* buffer, size_t size, uint32_t ms)
{
    size_t got = 0;
    return ReadWithin(fd, buffer, size, ms, [] { return true; }, got) == ReadWait::kData && got == size;
}

bool SendMessage(int fd, const void* data, size_t size)
{
    for (;;) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        return n == static_cast<ssize_t>(size);
    }
}

// The request's bytes; empty when the spawner would refuse them.
std::string RequestPayload(const std::vector<std::string>& args)
{
    std::string payload(kRequestMark, sizeof kRequestMark);
    for (const std::string& a : args) {
        if (a.find('\0') != std::string::npos)
            return {};
        payload += a;
        payload += '\0';
    }
    if (payload.size() > kMostRequestBytes || args.size() > kMostArguments)
        return {};
    return payload;
}

bool SendRequest(int fd, const std::string& payload, int input, int output, int error)
{
    const int fds[kRequestDescriptors] = {input, output, error};
    return SendWithDescriptors(fd, payload.data(), payload.size(), fds, kRequestDescriptors);
}

// True when `pid` is a child of this process, running or ended but not yet waited for.
bool IsOurChild(int pid)
{
    siginfo_t info{};
    return pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// --- the spawner's side ---

struct Request {
    std::vector<std::string> args;
    std::vector<int> fds;
    bool valid = false;

    ~Request()
    {
        for (int fd : fds)
            close(fd);
    }
};

bool OfKind(int fd, bool regular)
{
    struct stat info{};
    if (fstat(fd, &info) != 0)
        return false;
    return regular ? S_ISREG(info.st_mode) : (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

void TakeDescriptors(msghdr& message, std::vector<int>& fds)
{
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len < CMSG_LEN(0))
            continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            fds.push_back(fd);
        }
    }
}

// The arguments of a payload: the mark, then NUL-ended texts; false when it has any
// other form.
bool SplitArguments(const char* payload, size_t size, std::vector<std::string>& args)
{
    if (size < sizeof kRequestMark || std::memcmp(payload, kRequestMark, sizeof kRequestMark) != 0)
        return false;
    if (size > sizeof kRequestMark && payload[size - 1] != '\0')
        return false;
    for (size_t at = sizeof kRequestMark; at < size;) {
        const size_t length = std::strlen(payload + at);
        args.emplace_back(payload + at, length);
        at += length + 1;
    }
    return args.size() <= kMostArguments;
}

// False when the socket closed or failed; a request of any wrong form comes back invalid.
bool ReceiveRequest(int socket, Request& request)
{
    char payload[kMostRequestBytes + 1];
    iovec io{payload, sizeof payload};
    alignas(cmsghdr) char control[CMSG_SPACE(kMostReceived * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = -1;
    do
        n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    TakeDescriptors(message, request.fds);
    request.valid = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0 &&
                    request.fds.size() == kRequestDescriptors && OfKind(request.fds[0], true) &&
                    OfKind(request.fds[1], false) && OfKind(request.fds[2], false) &&
                    SplitArguments(payload, static_cast<size_t>(n), request.args);
    return true;
}

// The forked process: its descriptors in place, every other one closed, a process group
// of its own, no blocked signal; then the helper's work, and its end.
[[noreturn]] void BecomeHelper(const Request& request, const std::function<int(const std::vector<std::string>&)>& run)
{
    if (dup2(request.fds[0], STDIN_FILENO) < 0 || dup2(request.fds[1], STDOUT_FILENO) < 0 ||
        dup2(request.fds[2], STDERR_FILENO) < 0)
        _exit(127);
    closefrom(STDERR_FILENO + 1);
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::exit(run(request.args));
}

// Forks the helper as the spawner's sibling: the process that asked for it is its parent
// and the one to wait for it.
Reply Fork(const Request& request, const std::function<int(const std::vector<std::string>&)>& run)
{
    Reply reply;
    const long pid = syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0)
        BecomeHelper(request, run);
    if (pid < 0)
        reply.error = errno;
    else
        reply.pid = static_cast<int32_t>(pid);
    return reply;
}

bool SharedWithParent(int socket)
{
    int type = 0;
    socklen_t typeLength = sizeof type;
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_SEQPACKET &&
           getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0 && peer.pid == getppid();
}

} // namespace

ProcessSpawner::~ProcessSpawner()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    End();
}

int ProcessSpawner::SpawnerId() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pid;
}

int ProcessSpawner::Spawn(const std::string& program, const std::vector<std::string>& spawnerArgs,
                          const std::vector<std::string>& args, int input, int output, int error)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (program == m_refused)
        return -1;
    if (m_pid > 0 && program != m_program)
        End();
    const bool wasRunning = m_pid > 0;
    if (!wasRunning && !Start(program, spawnerArgs)) {
        m_refused = program;
        return -1;
    }
    const int pid = Ask(args, input, output, error);
    // A spawner that ended since its last answer is started again once.
    if (pid < 0 && m_pid <= 0 && wasRunning && Start(program, spawnerArgs))
        return Ask(args, input, output, error);
    return pid;
}

bool ProcessSpawner::Start(const std::string& program, const std::vector<std::string>& spawnerArgs)
{
    int ends[2];
    if (!MakeMessagePair(ends))
        return false;
    // The spawner has nothing to say; each reader it forks gets an error output of its own.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    m_pid = quiet < 0 ? -1 : SpawnProcess(program, spawnerArgs, ends[1], ends[1], quiet);
    CloseDescriptor(quiet);
    CloseDescriptor(ends[1]);
    m_fd = ends[0];
    m_program = program;
    char greeting[sizeof kGreeting] = {};
    if (m_pid > 0 && ReadMessage(m_fd, greeting, sizeof greeting, kGreetingMs) &&
        std::memcmp(greeting, kGreeting, sizeof kGreeting) == 0)
        return true;
    End();
    return false;
}

int ProcessSpawner::Ask(const std::vector<std::string>& args, int input, int output, int error)
{
    std::string payload = RequestPayload(args);
    if (payload.empty()) {
        errno = E2BIG;
        return -1;
    }
    Reply reply;
    if (!SendRequest(m_fd, payload, input, output, error) || !ReadMessage(m_fd, &reply, sizeof reply, kReplyMs)) {
        End();
        return -1;
    }
    // A request the spawner refused leaves it as it was; any other answer but a child of
    // ours means it can no longer be trusted to answer.
    if (reply.pid == -1 && reply.error > 0) {
        errno = reply.error;
        return -1;
    }
    if (!IsOurChild(reply.pid)) {
        End();
        return -1;
    }
    return reply.pid;
}

void ProcessSpawner::End()
{
    CloseDescriptor(m_fd);
    m_fd = -1;
    if (m_pid > 0)
        ReapProcess(m_pid, kEndGraceMs);
    m_pid = -1;
}

bool ServeSpawnRequests(int socket, const std::function<bool(const std::vector<std::string>&)>& accept,
                        const std::function<int(const std::vector<std::string>&)>& run)
{
    if (!SharedWithParent(socket) || !SendMessage(socket, kGreeting, sizeof kGreeting))
        return false;
    for (;;) {
        Request request;
        if (!ReceiveRequest(socket, request))
            return true;
        Reply reply;
        reply.error = EINVAL;
        if (request.valid && accept(request.args))
            reply = Fork(request, run);
        if (!SendMessage(socket, &reply, sizeof reply))
            return true;
    }
}
