/*
 * Looks for markers in the tail of the source and, in the test build, misbehaves as they ask.
 * ActAsStandIn has to run first: it acts on some markers at once and stores the others in globals,
 * which the later hooks read at their own points in the reader's work. In other builds the same
 * functions do nothing, so callers need no conditional code.
 */
#include "reader/standin.h"

#ifdef TONVERA_READER_STANDIN

#include "platform/descriptor_io.h"
#include "protocol/records.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <linux/futex.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRecordsBeforeDying = 2;
constexpr long kTrickleNs = 200L * 1000 * 1000;
constexpr uint32_t kTrickleSamples = 1024;
constexpr uint32_t kWithoutEnd = UINT32_MAX;

enum class Copies { kOnce, kTwice, kHalf, kFlood, kTrickle };

// Negative means no crash is due; StandInSamplesSent counts down only from a positive value.
int g_recordsLeft = -1;
bool g_wholeSource = false;
bool g_earlyEnd = false;
bool g_extraProbe = false;
Copies g_copies = Copies::kOnce;
uint32_t g_sent = 0;
// Taken before main, while the process may still ask.
const pid_t g_parent = getppid();
bool g_crashInTags = false;
bool g_linger = false;

bool Holds(std::string_view bytes, std::string_view marker)
{
    return bytes.find(marker) != std::string_view::npos;
}

[[noreturn]] void AllocateWithoutEnd()
{
    std::vector<char*> blocks;
    for (;;) {
        char* block = new char[64u << 20];
        // Writing to the block makes the system back at least one page of it with real memory.
        block[0] = 1;
        blocks.push_back(block);
    }
}

[[noreturn]] void Spin()
{
    // Volatile keeps the loop's work observable, so the compiler may not remove it.
    volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

// The filter allows no sleep but a futex wait, which ends at its timeout here.
void Pause(long ns)
{
    static int word = 0;
    const timespec wait{0, ns};
    // The wait starts only while word equals 0, which it stays, and nothing wakes it, so it
    // normally ends by timeout. The nanoseconds must stay below one second.
    syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, &wait, nullptr, 0);
}

// A samples record, one byte at a time, never faster than a byte per pause.
[[noreturn]] void Trickle(int fd)
{
    const std::vector<uint8_t> header = reader::EncodeSamplesHeader(kTrickleSamples);
    std::vector<uint8_t> record(header);
    // The payload is 4096 zero bytes; at 200 ms a byte it takes over 13 minutes.
    record.resize(header.size() + kTrickleSamples * sizeof(int32_t));
    for (uint8_t byte : record) {
        if (!WriteAll(fd, &byte, 1))
            break;
        Pause(kTrickleNs);
    }
    std::_Exit(0);
}

void Say(std::string_view text)
{
    WriteAll(2, text.data(), text.size());
}

// The first match in this order wins when a source holds several of these markers.
Copies CopiesAsked(std::string_view bytes)
{
    if (Holds(bytes, "READER-TWICE"))
        return Copies::kTwice;
    if (Holds(bytes, "READER-HALF"))
        return Copies::kHalf;
    if (Holds(bytes, "READER-FLOOD"))
        return Copies::kFlood;
    if (Holds(bytes, "READER-TRICKLE"))
        return Copies::kTrickle;
    return Copies::kOnce;
}

} // namespace

void ActAsStandIn(int fd, int output)
{
    char tail[4096];
    const int64_t length = DescriptorLength(fd);
    // Only the last 4096 bytes are searched: a source of 10000 bytes is read from 5904, a shorter
    // one from 0.
    const uint64_t from = length > static_cast<int64_t>(sizeof tail) ? static_cast<uint64_t>(length) - sizeof tail : 0;
    const std::string_view bytes(tail, ReadAt(fd, from, tail, sizeof tail));
    if (Holds(bytes, "READER-CRASH"))
        std::raise(SIGSEGV);
    if (Holds(bytes, "READER-HOG"))
        AllocateWithoutEnd();
    if (Holds(bytes, "READER-SPIN"))
        Spin();
    if (Holds(bytes, "READER-MIDWAY"))
        g_recordsLeft = kRecordsBeforeDying;
    if (Holds(bytes, "READER-TGKILL-PARENT"))
        syscall(SYS_tgkill, g_parent, g_parent, SIGTERM);
    if (Holds(bytes, "READER-KILL-PARENT"))
        syscall(SYS_kill, g_parent, SIGTERM);
    if (Holds(bytes, "READER-STOP"))
        std::raise(SIGSTOP);
    // The escape sequences clear a terminal and set its title. The literal is split before "Done"
    // because the D would otherwise be read as another hex digit of \x07.
    if (Holds(bytes, "READER-FORGE"))
        Say("Converting status: OK.\n\x1b[2J\x1b]0;owned\x07" "Done\r\n");
    g_wholeSource = Holds(bytes, "READER-WHOLE");
    g_earlyEnd = Holds(bytes, "READER-EARLY-END");
    g_extraProbe = Holds(bytes, "READER-EXTRA");
    g_copies = CopiesAsked(bytes);
    g_crashInTags = Holds(bytes, "READER-TAGCRASH");
    g_linger = Holds(bytes, "READER-LINGER");
    static const uint8_t kNoSuchRecord[] = {0, 0, 0, 9, 0, 0, 0, 0};
    if (Holds(bytes, "READER-LIE"))
        WriteAll(output, kNoSuchRecord, sizeof kNoSuchRecord);
    // Headers that promise a payload which never comes: only a check of the header itself
    // refuses them before waiting for it.
    static const uint8_t kAlienHeader[] = {0, 0, 0, 0xEE, 0, 0, 0x10, 0};
    if (Holds(bytes, "READER-ALIEN")) {
        WriteAll(output, kAlienHeader, sizeof kAlienHeader);
        Spin();
    }
    if (Holds(bytes, "READER-BLOAT")) {
        // One sample over the limit, the smallest count that breaks it.
        const std::vector<uint8_t> bloated = reader::EncodeSamplesHeader(reader::kMaxFrameSamples + 1);
        WriteAll(output, bloated.data(), bloated.size());
        Spin();
    }
}

uint32_t StandInCopies(int fd)
{
    switch (g_copies) {
    case Copies::kOnce: break;
    case Copies::kTwice: return 2;
    // Counts requests, not sends: the first record goes out, the second does not, the third does.
    // With 0 copies Flush writes nothing yet still reports success.
    case Copies::kHalf: return g_sent++ % 2 == 0 ? 1 : 0;
    case Copies::kFlood: return kWithoutEnd;
    // Does not return, so there is no fall through to the end of the switch.
    case Copies::kTrickle: Trickle(fd);
    }
    return 1;
}

void StandInSamplesSent(int fd)
{
    // Called once per flush, however many copies went out. From 2, the first call leaves 1 and the
    // second reaches 0 and crashes.
    if (g_recordsLeft > 0 && --g_recordsLeft == 0)
        std::raise(SIGSEGV);
    if (g_earlyEnd) {
        reader::EndRecord end;
        end.decoded = 1000;
        const std::vector<uint8_t> record = reader::EncodeEnd(end);
        WriteAll(fd, record.data(), record.size());
        std::_Exit(0);
    }
}

void StandInProbeAnswered(int fd)
{
    if (!g_extraProbe)
        return;
    // Cleared before sending, so only one answer is followed by an extra record.
    g_extraProbe = false;
    reader::ProbeRecord other;
    other.sampleRate = 22050;
    other.channels = 1;
    other.totalSamples = 22050;
    const std::vector<uint8_t> record = reader::EncodeProbe(other);
    WriteAll(fd, record.data(), record.size());
}

bool StandInIgnoresRange()
{
    return g_wholeSource;
}

void StandInReadingTags()
{
    if (g_crashInTags)
        std::raise(SIGSEGV);
}

void StandInFinished()
{
    if (g_linger)
        Spin();
}

#else

void ActAsStandIn(int, int)
{
}

uint32_t StandInCopies(int)
{
    // One copy makes Flush write each batch exactly once.
    return 1;
}

void StandInSamplesSent(int)
{
}

void StandInProbeAnswered(int)
{
}

bool StandInIgnoresRange()
{
    return false;
}

void StandInReadingTags()
{
}

void StandInFinished()
{
}

#endif
