// The reader process: the only place where the bytes of a source file are parsed. It
// confines itself, then answers the program over its standard output (a conversion) or
// over the socket on its standard input (probes), as records of protocol/records.h.
//
//   tonvera-reader convert RATE CHANNELS tags|no-tags [FIRST END [no-chapters]]
//                                  source on stdin, records to stdout; with FIRST and END
//                                  only those sample frames (END excluded) are decoded;
//                                  no-chapters: the probe record leaves the chapters out
//   tonvera-reader probe           descriptors in, each with its request number; an answer
//                                  record with that number, then the probe record, back
//   tonvera-reader spawner         forks conversion readers on request over the socket
//                                  on stdin; it parses no source byte itself
#include "reader/mp4/mp4ff.h"
#include "platform/descriptor_io.h"
#include "platform/process_spawner.h"
#include "platform/sandbox.h"
#include "reader/decode_track.h"
#include "protocol/exit_codes.h"
#include "reader/fd_source.h"
#include "reader/fd_stream.h"
#include "reader/owned_handles.h"
#include "reader/probe.h"
#include "protocol/records.h"
#include "reader/sample_batch.h"
#include "reader/standin.h"
#include "reader/tag_reader.h"

#include <neaacdec.h>
#include <taglib/mp4file.h>
#include <taglib/tbytevectorstream.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kSourceFd = 0;
constexpr int kOutputFd = 1;

constexpr uint64_t kAddressSpace = uint64_t(2) << 30;
constexpr uint32_t kDescriptors = 8;
// A conversion gets a minute, and two seconds more per MiB of source: decoding takes a
// small fraction of that, a decoder caught in a loop gets no further.
constexpr uint32_t kBaseCpuSeconds = 60;
constexpr uint32_t kCpuSecondsPerMiB = 2;
constexpr uint32_t kMostCpuSeconds = 3600;
// A probe reader serves a whole load; the program starts a fresh one long before this.
constexpr uint32_t kProbeCpuSeconds = 120;

bool Send(const std::vector<uint8_t>& record)
{
    return WriteAll(kOutputFd, record.data(), record.size());
}

// What the sandbox forbids later is done once now: the decoder's tables, TagLib's
// statics, the allocator's first large block.
void WarmUp()
{
    NeAACDecClose(NeAACDecOpen());
    TagLib::ByteVector empty;
    TagLib::ByteVectorStream stream(empty);
    TagLib::MP4::File file(&stream, false);
    std::free(std::malloc(1 << 20));
}

uint32_t ConversionCpuSeconds(int fd)
{
    const int64_t length = DescriptorLength(fd);
    const uint64_t mib = length > 0 ? static_cast<uint64_t>(length) >> 20 : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(kBaseCpuSeconds + mib * kCpuSecondsPerMiB, kMostCpuSeconds));
}

// Confines the process and says so in the first record; false when it cannot be confined.
bool Confine(const SandboxLimits& limits, int answerFd)
{
#if defined(__SANITIZE_ADDRESS__)
    // A leak check asked for from outside (ASAN_OPTIONS) runs now, while it may still
    // trace the process; the one at exit, which the filter would forbid, is then skipped.
    __lsan_do_leak_check();
#endif
    const SandboxResult result = EnterSandbox(limits);
    if (result == SandboxResult::kFailed)
        return false;
    reader::HelloRecord hello;
    hello.filtered = result == SandboxResult::kFiltered;
    const std::vector<uint8_t> record = reader::EncodeHello(hello);
    return WriteAll(answerFd, record.data(), record.size());
}

struct Conversion {
    ExpectedFormat expected;
    bool tags = false;
    FrameRange range;
    bool chapters = true;
};

int Convert(const Conversion& conversion)
{
    const ExpectedFormat& expected = conversion.expected;
    const FrameRange& range = conversion.range;
    WarmUp();
    SandboxLimits limits{kAddressSpace, ConversionCpuSeconds(kSourceFd), kDescriptors, false};
    if (!Confine(limits, kOutputFd))
        return kReaderNotConfined;
    ActAsStandIn(kSourceFd, kOutputFd);
    FdInput input = MakeFdInput(kSourceFd);
    mp4ff_callback_t callbacks = FdCallbacks(input);
    int32_t status = MP4FF_OPENED;
    Mp4Ptr mp4(mp4ff_open_read_status(&callbacks, &status));
    if (!mp4) {
        Send(reader::EncodeFailure(status == MP4FF_TOO_LARGE ? reader::FailureCode::kTooLarge
                                                             : reader::FailureCode::kNotMp4));
        return kReaderDone;
    }
    if (!Send(reader::EncodeProbe(ProbeMp4(mp4.get(), conversion.chapters))))
        return kReaderFault;
    reader::TagRecord record;
    if (conversion.tags) {
        StandInReadingTags();
        FdStream stream(kSourceFd);
        record = ReadMp4Tags(stream);
    }
    if (!Send(reader::EncodeTags(record)))
        return kReaderFault;
    SampleBatch batch(kOutputFd);
    const DecodeOutcome outcome =
        DecodeTrack(mp4.get(), expected, [&](const int32_t* samples, uint32_t count) { return batch.Add(samples, count); },
                    StandInIgnoresRange() ? FrameRange{} : range);
    if (!batch.Flush())
        return kReaderFault;
    const bool sent = outcome.failed ? Send(reader::EncodeFailure(outcome.failure)) : Send(reader::EncodeEnd(outcome.end));
    StandInFinished();
    return sent ? kReaderDone : kReaderFault;
}

reader::ProbeRecord ProbeDescriptor(int fd)
{
    ActAsStandIn(fd, kSourceFd);
    FdInput input = MakeFdInput(fd);
    mp4ff_callback_t callbacks = FdCallbacks(input);
    return ProbeMp4Callbacks(callbacks);
}

int Probe()
{
    WarmUp();
    SandboxLimits limits{kAddressSpace, kProbeCpuSeconds, kDescriptors, true};
    if (!Confine(limits, kSourceFd))
        return kReaderNotConfined;
    for (;;) {
        uint32_t request = 0;
        const int fd = ReceiveDescriptor(kSourceFd, &request);
        if (fd < 0)
            return kReaderDone;
        const reader::ProbeRecord probe = ProbeDescriptor(fd);
        CloseDescriptor(fd);
        // The answer names the request it answers, so that no record can stand for another file's.
        std::vector<uint8_t> record = reader::EncodeAnswer(request);
        const std::vector<uint8_t> found = reader::EncodeProbe(probe);
        record.insert(record.end(), found.begin(), found.end());
        if (!WriteAll(kSourceFd, record.data(), record.size()))
            return kReaderFault;
        StandInProbeAnswered(kSourceFd);
    }
}

// A decimal number of digits only, at most `most`.
bool ParseNumber(const std::string& text, uint64_t most, uint64_t& value)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    value = parsed;
    return *end == '\0' && parsed <= most;
}

bool ParseFormat(const std::string& rate, const std::string& channels, ExpectedFormat& expected)
{
    uint64_t r = 0;
    uint64_t c = 0;
    const bool parsed = ParseNumber(rate, 1000000, r) && ParseNumber(channels, 1000000, c);
    expected = {static_cast<uint32_t>(r), static_cast<uint32_t>(c)};
    return parsed;
}

// A range within days of audio, as the probe record allows, and not empty.
bool ParseRange(const std::string& first, const std::string& end, FrameRange& range)
{
    constexpr uint64_t kMostFrames = uint64_t(1) << 50;
    return ParseNumber(first, kMostFrames, range.first) && ParseNumber(end, kMostFrames, range.end) &&
           range.first < range.end;
}

// `convert RATE CHANNELS tags|no-tags [FIRST END [no-chapters]]`, the mode included.
bool ParseConversion(const std::vector<std::string>& args, Conversion& conversion)
{
    const size_t n = args.size();
    if ((n != 4 && n != 6 && n != 7) || args[0] != "convert" || !ParseFormat(args[1], args[2], conversion.expected))
        return false;
    if (args[3] != "tags" && args[3] != "no-tags")
        return false;
    conversion.tags = args[3] == "tags";
    if (n == 7 && args[6] != "no-chapters")
        return false;
    conversion.chapters = n != 7;
    return n == 4 || ParseRange(args[4], args[5], conversion.range);
}

int Guarded(const std::function<int()>& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return kReaderOutOfMemory;
    } catch (...) {
        return kReaderFault;
    }
}

// Loads what every reader needs once, then forks a reader per request: each confines
// itself before it touches its file, as a reader started on its own does.
int Spawner()
{
    WarmUp();
    const auto accept = [](const std::vector<std::string>& args) {
        Conversion conversion;
        return ParseConversion(args, conversion);
    };
    const auto run = [](const std::vector<std::string>& args) {
        return Guarded([&] {
            Conversion conversion;
            ParseConversion(args, conversion);
            return Convert(conversion);
        });
    };
    return ServeSpawnRequests(kSourceFd, accept, run) ? kReaderDone : kReaderUsage;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() == 1 && args[0] == "probe")
        return Probe();
    if (args.size() == 1 && args[0] == "spawner")
        return Spawner();
    Conversion conversion;
    if (ParseConversion(args, conversion))
        return Convert(conversion);
    return kReaderUsage;
}

} // namespace

// The leak check at exit traces the process from a helper, and a report of a crash reads
// the process's maps, which the filter forbids: a crash shows as the signal it is.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:handle_segv=0";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "handle_segv=0";
}
#endif

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    return Guarded([&] { return Run(args); });
}
