#include "engine/reader_process.h"

#include "platform/child_process.h"
#include "platform/descriptor_io.h"
#include "platform/system_error.h"
#include "protocol/exit_codes.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// A healthy reader answers within milliseconds; a reader blocked on a full pipe is not
// silent, because then the program is not waiting for it.
constexpr uint32_t kDefaultSilenceMs = 10000;
// A reader that sent its last record exits at once; past this it is killed.
constexpr uint32_t kExitGraceMs = 2000;
constexpr size_t kReadBuffer = 256u << 10;

std::atomic<uint32_t> g_silenceMs{kDefaultSilenceMs};
std::mutex g_programMutex;
std::string g_program;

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

void SetReaderProgramPath(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(g_programMutex);
    g_program = path;
}

void SetReaderSilenceMs(uint32_t ms)
{
    g_silenceMs.store(ms, std::memory_order_relaxed);
}

ReaderProcess::~ReaderProcess()
{
    EndProcess(true);
}

bool ReaderProcess::Spawn(const std::vector<std::string>& args, int input, int output, int own)
{
    m_cause.clear();
    m_begin = m_end = 0;
    m_buffer.resize(kReadBuffer);
    m_pid = SpawnProcess(ReaderProgramPath(), args, input, output);
    if (m_pid < 0) {
        m_cause = "it could not be started: " + SystemErrorText(errno);
        CloseDescriptor(own);
        return false;
    }
    m_fd = own;
    return true;
}

bool ReaderProcess::StartConversion(int sourceFd, const std::vector<std::string>& args)
{
    int ends[2];
    if (!MakePipe(ends)) {
        m_cause = "no pipe: " + SystemErrorText(errno);
        return false;
    }
    const bool started = Spawn(args, sourceFd, ends[1], ends[0]);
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
    const bool started = Spawn({"probe"}, ends[1], ends[1], ends[0]);
    CloseDescriptor(ends[1]);
    return started;
}

ReaderProcess::Read ReaderProcess::ReadExactly(uint8_t* out, size_t size, const KeepWaiting& keepWaiting)
{
    while (size > 0) {
        if (m_begin == m_end) {
            size_t got = 0;
            const ReadWait wait = ReadWithin(m_fd, m_buffer.data(), m_buffer.size(),
                                             g_silenceMs.load(std::memory_order_relaxed), keepWaiting, got);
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
    const Read read = ReadExactly(bytes, sizeof bytes, keepWaiting);
    if (read != Read::kRecord)
        return read;
    if (!reader::DecodeHeader(bytes, header)) {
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
    return ReadExactly(payload.data(), payload.size(), keepWaiting);
}

bool ReaderProcess::SendFile(int fd)
{
    if (SendDescriptor(m_fd, fd))
        return true;
    m_cause = EndedCause();
    return false;
}

void ReaderProcess::Refuse()
{
    Fail("it sent a damaged record");
}

ReaderProcess::Read ReaderProcess::Fail(const std::string& cause)
{
    if (m_cause.empty())
        m_cause = cause;
    EndProcess(true);
    return Read::kFailed;
}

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
    CloseDescriptor(m_fd);
    m_fd = -1;
    if (m_pid <= 0)
        return;
    if (kill)
        KillProcess(m_pid);
    m_status = ReapProcess(m_pid, kExitGraceMs);
    m_pid = -1;
}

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
    return cause.empty() ? "it ended too early" : cause;
}
