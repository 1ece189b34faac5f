#include "reader/standin.h"

#ifdef TONVERA_READER_STANDIN

#include "platform/descriptor_io.h"
#include "reader/records.h"

#include <csignal>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

constexpr int kRecordsBeforeDying = 2;
int g_recordsLeft = -1;
bool g_wholeSource = false;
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
        block[0] = 1;
        blocks.push_back(block);
    }
}

[[noreturn]] void Spin()
{
    volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

} // namespace

void ActAsStandIn(int fd, int output)
{
    char head[4096];
    const std::string_view bytes(head, ReadAt(fd, 0, head, sizeof head));
    if (Holds(bytes, "READER-CRASH"))
        std::raise(SIGSEGV);
    if (Holds(bytes, "READER-HOG"))
        AllocateWithoutEnd();
    if (Holds(bytes, "READER-SPIN"))
        Spin();
    if (Holds(bytes, "READER-MIDWAY"))
        g_recordsLeft = kRecordsBeforeDying;
    g_wholeSource = Holds(bytes, "READER-WHOLE");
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
        const std::vector<uint8_t> bloated = reader::EncodeSamplesHeader(reader::kMaxFrameSamples + 1);
        WriteAll(output, bloated.data(), bloated.size());
        Spin();
    }
}

void StandInSamplesSent()
{
    if (g_recordsLeft > 0 && --g_recordsLeft == 0)
        std::raise(SIGSEGV);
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

void StandInSamplesSent()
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
