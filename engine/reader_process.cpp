/*
 * Runs the reader program as a child process and takes its records from a pipe or a socket.
 * StartConversion and StartProbe make the channel and share Spawn; NextHeader and NextRecord then
 * draw bytes through one buffer, while the child's standard error is gathered alongside. Each
 * ending goes through EndProcess, which closes the channel and reaps the child, and m_cause tells
 * why a reader failed. The program path and the silence bound are shared by all readers, hence the
 * mutex and the atomic.
 */
#include "engine/reader_process.h"

#include "platform/child_process.h"
#include "platform/descriptor_io.h"
#include "platform/process_spawner.h"
#include "platform/system_error.h"
#include "platform/ticks.h"
#include "protocol/exit_codes.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// A healthy reader sends each record within milliseconds; a reader blocked on a full pipe
// is not silent, because then the program is not waiting for it.
constexpr uint32_t kDefaultSilenceMs = 10000;
// A reader that sent its last record exits at once; past this it is killed.
constexpr uint32_t kExitGraceMs = 2000;
constexpr size_t kReadBuffer = 256u << 10;
// What is read of an ended reader's standard error before it is closed; only the first
// ReaderMessages::kMostBytes of it are kept.
constexpr size_t kMostDrained = 1u << 20;

std::atomic<uint32_t> g_silenceMs{kDefaultSilenceMs};
std::mutex g_programMutex;
std::string g_program;

// One spawner serves every lane. It is never destroyed: a lane abandoned at the end of a
// run may still ask it, and when the program ends the kernel closes its socket, which
// ends the spawner.
ProcessSpawner& ReaderSpawner()
{
    // The language makes this initialisation safe between threads: lanes that get here together
    // still share one spawner.
    static auto* spawner = new ProcessSpawner;
    return *spawner;
}

// 10000 gives "10 seconds", 1000 "1 second" and 1500 "1500 ms", so no fraction is rounded away.
std::string SilenceText()
{
    const uint32_t ms = g_silenceMs.load(std::memory_order_relaxed);
    if (ms % 1000 != 0)
        return "no answer for " + std::to_string(ms) + " ms";
    return "no answer for " + std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
}

} // namespace

std::string ReaderProgramPath()
{
    {
        const std::lock_guard<std::mutex> lock(g_programMutex);
        if (!g_program.empty())
            return g_program;
    }
    return ExecutableFolder() + "/" + kReaderProgram;
}

// An empty path brings back the default, the reader beside the program's own executable.
void SetReaderProgramPath(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(g_programMutex);
    g_program = path;
}

// Also reaches readers already running, because ReadExactly loads the bound anew before each wait.
void SetReaderSilenceMs(uint32_t ms)
{
    g_silenceMs.store(ms, std::memory_order_relaxed);
}

int ReaderSpawnerId()
{
    return ReaderSpawner().SpawnerId();
}

ReaderProcess::~ReaderProcess()
{
    EndProcess(true);
}

// Takes over `own`: it is closed on failure and becomes m_fd on success. `input` and `output` stay
// the caller's to close.
bool ReaderProcess::Spawn(const std::vector<std::string>& args, int input, int output, int own, bool forked)
{
    m_cause.clear();
    // Bytes left in the buffer by an earlier reader must not be taken for the new one's records.
    m_begin = m_end = 0;
    m_buffer.resize(kReadBuffer);
    int error[2];
    if (!MakePipe(error)) {
        m_cause = "no pipe: " + SystemErrorText(errno);
        CloseDescriptor(own);
        return false;
    }
    const std::string program = ReaderProgramPath();
    // A reader the spawner cannot fork is started on its own, as it always could be.
    m_pid = forked ? ReaderSpawner().Spawn(program, {"spawner"}, args, input, output, error[1]) : -1;
    if (m_pid < 0)
        m_pid = SpawnProcess(program, args, input, output, error[1]);
    // Saved before the descriptors are closed, which may change errno.
    const int spawnError = errno;
    // While the program held this write end, the error pipe would never come to its end, even
    // after the child had gone.
    CloseDescriptor(error[1]);
    if (m_pid < 0) {
        m_cause = "it could not be started: " + SystemErrorText(spawnError);
        CloseDescriptor(error[0]);
        CloseDescriptor(own);
        return false;
    }
    // The callback holds `this`, so the object must not move until CloseMessages clears it.
    m_error = {error[0], [this](const char* bytes, size_t size) { m_messages.Take(bytes, size); }, false};
    m_fd = own;
    return true;
}

// Runs after the child is reaped, so its last words are already in the pipe; closing without
// draining would lose them.
void ReaderProcess::CloseMessages()
{
    DrainEnded(m_error, kMostDrained);
    CloseDescriptor(m_error.fd);
    m_error = {};
}

bool ReaderProcess::StartConversion(int sourceFd, const std::vector<std::string>& args)
{
    int ends[2];
    if (!MakePipe(ends)) {
        m_cause = "no pipe: " + SystemErrorText(errno);
        return false;
    }
    const bool started = Spawn(args, sourceFd, ends[1], ends[0], true);
    // With this copy closed, the reader's exit shows as the end of the pipe. It is closed here on
    // failure too, as Spawn leaves it alone.
    CloseDescriptor(ends[1]);
    return started;
}

bool ReaderProcess::StartProbe()
{
    int ends[2];
    if (!MakeSocketPair(ends)) {
        m_cause = "no socket: " + SystemErrorText(errno);
        return false;
    }
    // One socket end serves as both the child's input and output, so that files can be sent to it
    // and records come back.
    const bool started = Spawn({"probe"}, ends[1], ends[1], ends[0], false);
    CloseDescriptor(ends[1]);
    return started;
}

ReaderProcess::Read ReaderProcess::ReadExactly(uint8_t* out, size_t size, const KeepWaiting& keepWaiting)
{
    while (size > 0) {
        // Waits only when the buffer is used up; one fill may hold many records, or just part of
        // one.
        if (m_begin == m_end) {
            size_t got = 0;
            // The bound covers the whole record, not each wait: with 10000 ms allowed and 4000
            // gone, the next wait gets 6000. Testing for the bound first keeps the subtraction
            // from wrapping.
            const uint32_t bound = g_silenceMs.load(std::memory_order_relaxed);
            const uint32_t waited = GetTickCount() - m_recordStart;
            const ReadWait wait = waited >= bound ? ReadWait::kSilent
                                                  : ReadWithin(m_fd, m_buffer.data(), m_buffer.size(),
                                                               bound - waited, keepWaiting, got, &m_error);
            // A stop leaves the child running and sets no cause; Stop or the destructor ends it
            // later.
            if (wait == ReadWait::kStopped)
                return Read::kStopped;
            if (wait == ReadWait::kSilent)
                return Fail(SilenceText());
            if (wait != ReadWait::kData)
                return Fail(EndedCause());
            m_begin = 0;
            m_end = got;
        }
        const size_t part = std::min(size, m_end - m_begin);
        std::memcpy(out, m_buffer.data() + m_begin, part);
        m_begin += part;
        out += part;
        size -= part;
    }
    return Read::kRecord;
}

ReaderProcess::Read ReaderProcess::NextHeader(reader::RecordHeader& header, const KeepWaiting& keepWaiting)
{
    uint8_t bytes[reader::kHeaderBytes];
    // The clock starts when the program asks, so time it spent on the previous record is not held
    // against the reader. The payload runs on the same clock.
    m_recordStart = GetTickCount();
    const Read read = ReadExactly(bytes, sizeof bytes, keepWaiting);
    if (read != Read::kRecord)
        return read;
    if (!reader::DecodeHeader(bytes, header)) {
        // After a header that does not decode, there is no telling where the next record starts,
        // so the reader is ended.
        Refuse();
        return Read::kFailed;
    }
    return Read::kRecord;
}

ReaderProcess::Read ReaderProcess::NextRecord(reader::RecordHeader& header, std::vector<uint8_t>& payload,
                                              const KeepWaiting& keepWaiting)
{
    const Read read = NextHeader(header, keepWaiting);
    if (read != Read::kRecord)
        return read;
    payload.resize(header.length);
    // A record of length 0 succeeds at once, without waiting.
    return ReadExactly(payload.data(), payload.size(), keepWaiting);
}

bool ReaderProcess::SendFile(int fd, uint32_t number)
{
    if (SendDescriptor(m_fd, fd, number))
        return true;
    // A failed send is explained by how the reader ended, and the reader is reaped on the way.
    m_cause = EndedCause();
    return false;
}

void ReaderProcess::Refuse(const std::string& why)
{
    Fail(why);
}

ReaderProcess::Read ReaderProcess::Fail(const std::string& cause)
{
    // The first cause stays; a later failure is often only its consequence.
    if (m_cause.empty())
        m_cause = cause;
    EndProcess(true);
    return Read::kFailed;
}

// For use after the last record: the reader may exit by itself within the grace time. True only
// for an exit that gives no cause.
bool ReaderProcess::Finish()
{
    EndProcess(false);
    m_cause = StatusCause();
    return m_cause.empty();
}

void ReaderProcess::Stop()
{
    EndProcess(true);
}

void ReaderProcess::EndProcess(bool kill)
{
    // Closed before the wait, so a reader still writing gets an error and can end instead of
    // hanging on a full pipe.
    CloseDescriptor(m_fd);
    m_fd = -1;
    if (m_pid <= 0)
        return;
    if (kill)
        KillProcess(m_pid);
    m_status = ReapProcess(m_pid, kExitGraceMs);
    // Makes a second call harmless, as when the destructor runs after Finish; the status stays for
    // StatusCause.
    m_pid = -1;
    CloseMessages();
}

// An empty text means a good exit; Finish and EndedCause both rely on that.
std::string ReaderProcess::StatusCause() const
{
    if (ExitedWith(m_status, kReaderOutOfMemory))
        return "out of memory";
    if (ExitedWith(m_status, kReaderNotConfined))
        return "it could not confine itself";
    return DescribeWaitStatus(m_status);
}

std::string ReaderProcess::EndedCause()
{
    EndProcess(false);
    const std::string cause = StatusCause();
    // Even a good exit is a failure here, because the program was still waiting for the reader.
    return cause.empty() ? "it ended too early" : cause;
}
