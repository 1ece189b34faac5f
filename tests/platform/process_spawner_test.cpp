/*
 * Runs real helper processes through ProcessSpawner and checks who their parent is, what they hold
 * and how they end. A test gives Spawn an unlinked temporary file as input and the write end of a
 * pipe as both output and error output, then waits for the returned process id itself. SpawnerId
 * is read after a Spawn and compared later, which tells a spawner that lived on from one that was
 * replaced. The last test leaves ProcessSpawner out: it starts the serving program on a socket
 * pair and sends it hand-built messages.
 */
#include "platform/process_spawner.h"

#include "platform/child_process.h"
#include "platform/descriptor_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<std::string> kServe = {"spawner"};

// The bound counts sleep asked for, not time on a clock, so a slow condition stretches the wait.
bool PollFor(const std::function<bool()>& condition, int boundMs = 60000)
{
    for (int waited = 0; waited < boundMs; waited += 5) {
        if (condition())
            return true;
        usleep(5000);
    }
    return condition();
}

// A source file with `text` in it, opened for reading.
class InputFile {
public:
    explicit InputFile(const std::string& text)
    {
        char name[] = "/tmp/spawner_input_XXXXXX";
        m_fd = mkstemp(name);
        unlink(name);
        // The offset belongs to the open file and travels with the descriptor: without the return
        // to 0 a helper would read at the end of the text and get nothing.
        if (m_fd >= 0 && write(m_fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()))
            lseek(m_fd, 0, SEEK_SET);
    }
    ~InputFile() { CloseDescriptor(m_fd); }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { MakePipe(ends); }
    ~Pipe()
    {
        CloseDescriptor(ends[0]);
        CloseDescriptor(ends[1]);
    }
    // Everything written until the write end closes; ours is closed first.
    std::string Drain()
    {
        CloseDescriptor(ends[1]);
        ends[1] = -1;
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
};

// Gives the raw wait status, to be read with ExitedWith or DescribeWaitStatus. A wait broken by a
// signal is taken up again; any other failure leaves -1.
int WaitFor(int pid)
{
    int status = -1;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// True once the process is gone, or a zombie nobody waits for.
bool Gone(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name before the state stands in parentheses and may hold ") " itself, so the
    // last match counts: "12 (a) b) Z 1" gives Z.
    const size_t state = text.rfind(") ");
    return text.empty() || (state != std::string::npos && text.compare(state + 2, 1, "Z") == 0);
}

} // namespace

// A helper is forked by one spawner for every request, yet it is our own child in a group
// of its own, holding its input, its output, standard error and nothing else.
TEST(ProcessSpawner, ForksHelpersThatAreOurChildren)
{
    ProcessSpawner spawner;
    int spawnerId = -1;
    for (int round = 0; round < 2; ++round) {
        InputFile input("source bytes");
        Pipe output;
        const int pid = spawner.Spawn(SPAWNER_HELPER, kServe, {"report"}, input.fd(), output.ends[1], output.ends[1]);
        ASSERT_GT(pid, 0);
        if (round == 0)
            spawnerId = spawner.SpawnerId();
        EXPECT_EQ(spawner.SpawnerId(), spawnerId);
        EXPECT_NE(pid, spawnerId);
        // Drain returns once the helper's copies of the pipe are closed, so the report is whole:
        // parent id, 1 for a group of its own, descriptor count, then the input text.
        std::istringstream report(output.Drain());
        int parent = 0;
        int ownGroup = 0;
        int descriptors = 0;
        std::string first, second;
        report >> parent >> ownGroup >> descriptors >> first >> second;
        EXPECT_EQ(parent, getpid());
        EXPECT_EQ(ownGroup, 1);
        EXPECT_EQ(descriptors, 3);
        EXPECT_EQ(first + " " + second, "source bytes");
        EXPECT_TRUE(ExitedWith(WaitFor(pid), 0));
    }
}

// The wait status is the helper's own: an exit code, a crash, a kill by the program.
TEST(ProcessSpawner, HowAHelperEndedIsItsOwn)
{
    ProcessSpawner spawner;
    InputFile input("x");
    Pipe output;
    const int exits = spawner.Spawn(SPAWNER_HELPER, kServe, {"exit", "7"}, input.fd(), output.ends[1], output.ends[1]);
    const int crashes = spawner.Spawn(SPAWNER_HELPER, kServe, {"crash"}, input.fd(), output.ends[1], output.ends[1]);
    const int sleeps = spawner.Spawn(SPAWNER_HELPER, kServe, {"sleep"}, input.fd(), output.ends[1], output.ends[1]);
    ASSERT_GT(exits, 0);
    ASSERT_GT(crashes, 0);
    ASSERT_GT(sleeps, 0);
    EXPECT_TRUE(ExitedWith(WaitFor(exits), 7));
    EXPECT_EQ(DescribeWaitStatus(WaitFor(crashes)), "segmentation fault");
    // This helper would pause forever, so it ends only because ReapProcess ends it.
    EXPECT_EQ(DescribeWaitStatus(ReapProcess(sleeps, 0)), "killed");
}

// A request the spawner cannot check is refused, and the spawner stays to serve the next.
TEST(ProcessSpawner, RefusesWhatItCannotCheck)
{
    ProcessSpawner spawner;
    InputFile input("x");
    Pipe output;
    Pipe notAFile;
    ASSERT_GT(WaitFor(spawner.Spawn(SPAWNER_HELPER, kServe, {"exit", "0"}, input.fd(), output.ends[1], output.ends[1])), -1);
    const int spawnerId = spawner.SpawnerId();
    // The helper's Known turns down the wrong words, the empty list and the 17 words; the two
    // cases with a single "report" pass it and fail on their descriptors.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int input;
        int output;
    } cases[] = {
        {"arguments it does not take", {"format", "disk"}, input.fd(), output.ends[1]},
        {"no arguments", {}, input.fd(), output.ends[1]},
        {"an input that is no file", {"report"}, notAFile.ends[0], output.ends[1]},
        {"an output that is a file", {"report"}, input.fd(), input.fd()},
        {"too many arguments", std::vector<std::string>(17, "report"), input.fd(), output.ends[1]},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(spawner.Spawn(SPAWNER_HELPER, kServe, c.args, c.input, c.output, c.output), -1) << c.what;
        EXPECT_EQ(spawner.SpawnerId(), spawnerId) << c.what;
    }
    EXPECT_TRUE(ExitedWith(WaitFor(spawner.Spawn(SPAWNER_HELPER, kServe, {"exit", "0"}, input.fd(), output.ends[1], output.ends[1])), 0));
    EXPECT_EQ(spawner.SpawnerId(), spawnerId);
}

// A spawner that died is replaced, and the helper asked for meanwhile still starts; a
// program that does not serve gives no spawner at all.
TEST(ProcessSpawner, ReplacesASpawnerThatDied)
{
    ProcessSpawner spawner;
    InputFile input("x");
    Pipe output;
    ASSERT_TRUE(ExitedWith(WaitFor(spawner.Spawn(SPAWNER_HELPER, kServe, {"exit", "0"}, input.fd(), output.ends[1], output.ends[1])), 0));
    const int first = spawner.SpawnerId();
    KillProcess(first);
    // Without this wait the next Spawn could still meet the old spawner on its way out.
    ASSERT_TRUE(PollFor([&] { return Gone(first); }));
    EXPECT_TRUE(ExitedWith(WaitFor(spawner.Spawn(SPAWNER_HELPER, kServe, {"exit", "3"}, input.fd(), output.ends[1], output.ends[1])), 3));
    EXPECT_GT(spawner.SpawnerId(), 0);
    EXPECT_NE(spawner.SpawnerId(), first);

    ProcessSpawner silent;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(silent.Spawn(SPAWNER_HELPER, {"quiet"}, {"exit", "0"}, input.fd(), output.ends[1], output.ends[1]), -1);
        EXPECT_EQ(silent.SpawnerId(), -1);
    }
}

// When the program that started it ends without a word, the spawner ends too.
TEST(ProcessSpawner, EndsWithTheProgram)
{
    Pipe told;
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // Never deleted, and _exit runs no destructors, so ProcessSpawner gets no chance to shut
        // its spawner down.
        auto* spawner = new ProcessSpawner;
        InputFile input("x");
        Pipe output;
        const int helper = spawner->Spawn(SPAWNER_HELPER, kServe, {"exit", "0"}, input.fd(), output.ends[1], output.ends[1]);
        const int id = helper > 0 ? spawner->SpawnerId() : -1;
        _exit(write(told.ends[1], &id, sizeof id) == sizeof id ? 0 : 1);
    }
    int spawnerId = -1;
    ASSERT_EQ(read(told.ends[0], &spawnerId, sizeof spawnerId), static_cast<ssize_t>(sizeof spawnerId));
    ASSERT_TRUE(ExitedWith(WaitFor(program), 0));
    ASSERT_GT(spawnerId, 0);
    EXPECT_TRUE(PollFor([&] { return Gone(spawnerId); }));
}

// The spawner's own checks, seen from its socket: every malformed request is answered
// with a refusal (no process id), and the spawner answers the next one.
TEST(SpawnerService, RefusesMalformedRequests)
{
    // A SOCK_SEQPACKET socket keeps message borders, so one send is one request and one read one
    // reply. SOCK_CLOEXEC keeps our end out of the started program, where a copy would hold the
    // socket open after we close ours.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    const int pid = SpawnProcess(SPAWNER_HELPER, kServe, ends[1], ends[1], STDERR_FILENO);
    CloseDescriptor(ends[1]);
    ASSERT_GT(pid, 0);
    const int socket = ends[0];
    char greeting[8];
    // The greeting has the size of a reply, so it has to be read before the first request or it
    // would pass for the answer.
    ASSERT_EQ(read(socket, greeting, sizeof greeting), 8);
    InputFile input("x");
    Pipe output;
    // Sends one message and returns the first number of the reply: a process id, or -1 for a
    // refusal. -2 means the exchange itself failed, so a dead spawner does not pass for one that
    // refuses.
    const auto ask = [&](const std::string& payload, std::vector<int> fds) {
        iovec io{const_cast<char*>(payload.data()), payload.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        if (!fds.empty()) {
            message.msg_control = control;
            // CMSG_SPACE counts the padding after the data, CMSG_LEN does not: on 64-bit Linux
            // three descriptors give 32 and 28.
            message.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
            cmsghdr* c = CMSG_FIRSTHDR(&message);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
            std::memcpy(CMSG_DATA(c), fds.data(), fds.size() * sizeof(int));
        }
        int32_t reply[2] = {0, 0};
        if (sendmsg(socket, &message, MSG_NOSIGNAL) != static_cast<ssize_t>(payload.size()) ||
            read(socket, reply, sizeof reply) != sizeof reply)
            return -2;
        return reply[0];
    };
    const std::string mark("TVRQ", 4);
    // The length of 7 keeps the closing NUL, which ends an argument; a plain literal would stop
    // before it.
    const std::string report = mark + std::string("report\0", 7);
    const int in = input.fd();
    const int out = output.ends[1];
    // The good request is the mark, "report" with its NUL, and input, output and error output in
    // that order; it is sent after these cases to show that the spawner still serves.
    struct Case {
        const char* what;
        std::string payload;
        std::vector<int> fds;
    } cases[] = {
        {"no mark", std::string("report\0", 7), {in, out, out}},
        {"another mark", std::string("TVRX") + std::string("report\0", 7), {in, out, out}},
        {"an argument without its end", mark + "report", {in, out, out}},
        {"no descriptor", report, {}},
        {"one descriptor", report, {in}},
        {"two descriptors", report, {in, out}},
        {"four descriptors", report, {in, out, out, out}},
        {"descriptors swapped", report, {out, in, out}},
        {"an error output that is a file", report, {in, out, in}},
        {"more bytes than a request holds", mark + std::string(5000, 'a') + '\0', {in, out, out}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.payload, c.fds), -1) << c.what;
    const int helper = ask(report, {in, out, out});
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(ExitedWith(WaitFor(helper), 0));
    // Closing our end is what tells the spawner to stop; it then exits with 0.
    CloseDescriptor(socket);
    EXPECT_TRUE(ExitedWith(WaitFor(pid), 0));
}
