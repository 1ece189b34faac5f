#include "library/media_probe.h"

#include "engine/reader_process.h"
#include "platform/descriptor_io.h"
#include "platform/regular_file.h"

#include <memory>

namespace {

// A reader serves this many files, then a fresh one takes over: its CPU-time limit
// counts over everything it did.
constexpr int kProbesPerReader = 500;

// The probing thread's reader, started on its first probe and after each failure. Each
// request it is handed carries the next number; its answer must carry the same.
struct ProbeReader {
    ReaderProcess process;
    int probes = 0;
    uint32_t request = 0;
};

enum class Answer { kProbe, kStopped, kFailed, kOutOfTurn };
thread_local std::unique_ptr<ProbeReader> t_reader;

bool MarkUnreadable(FileEntry& entry, ProbeStatus* status, ProbeFailure failure)
{
    entry.unreadable = 1;
    if (status)
        status->failure = failure;
    return false;
}

ProbeFailure FailureOf(reader::ProbeOutcome outcome)
{
    switch (outcome) {
    case reader::ProbeOutcome::kReadable: return ProbeFailure::kNone;
    case reader::ProbeOutcome::kNotMp4: return ProbeFailure::kNotMp4;
    case reader::ProbeOutcome::kNoAacTrack: return ProbeFailure::kNoAacTrack;
    case reader::ProbeOutcome::kDecoderRefused: return ProbeFailure::kDecoderRefused;
    case reader::ProbeOutcome::kDamagedTable: return ProbeFailure::kDamagedTable;
    case reader::ProbeOutcome::kTooLarge: return ProbeFailure::kTooLarge;
    }
    return ProbeFailure::kNotMp4;
}

// A running reader that said hello; null with `cause` set when none could be started.
ReaderProcess* ReadyReader(const ReaderProcess::KeepWaiting& keepWaiting, std::string& cause)
{
    if (t_reader && t_reader->process.Running() && t_reader->probes < kProbesPerReader)
        return &t_reader->process;
    t_reader = std::make_unique<ProbeReader>();
    ReaderProcess& process = t_reader->process;
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    reader::HelloRecord hello;
    const ReaderProcess::Read read =
        process.StartProbe() ? process.NextRecord(header, payload, keepWaiting) : ReaderProcess::Read::kFailed;
    if (read == ReaderProcess::Read::kStopped)
        process.Stop();
    if (read != ReaderProcess::Read::kRecord) {
        cause = process.Cause();
        return nullptr;
    }
    if (header.type != reader::RecordType::kHello || !reader::DecodeHello(payload, hello)) {
        process.Refuse();
        cause = process.Cause();
        return nullptr;
    }
    return &process;
}

// The reader's cause, and what it wrote, if anything, after it.
std::string CauseWithMessages(ReaderProcess& process)
{
    std::string cause = process.Cause();
    const std::vector<std::string> said = process.TakeMessages();
    if (!said.empty())
        cause += "; it wrote: " + said.front();
    return cause;
}

// The answer to request `number`: an answer record with that number, then the probe
// record. Anything else ends the reader; an answer to another request is out of turn.
Answer ReadAnswer(ReaderProcess& process, uint32_t number, const ReaderProcess::KeepWaiting& keepWaiting,
                  reader::ProbeRecord& probe)
{
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    uint32_t answered = 0;
    ReaderProcess::Read read = process.NextRecord(header, payload, keepWaiting);
    if (read == ReaderProcess::Read::kRecord &&
        (header.type != reader::RecordType::kAnswer || !reader::DecodeAnswer(payload, answered) || answered != number)) {
        process.Refuse();
        return Answer::kOutOfTurn;
    }
    if (read == ReaderProcess::Read::kRecord)
        read = process.NextRecord(header, payload, keepWaiting);
    if (read == ReaderProcess::Read::kStopped) {
        // It may be deep in a large file: a fresh reader takes the next one.
        process.Stop();
        return Answer::kStopped;
    }
    if (read != ReaderProcess::Read::kRecord)
        return Answer::kFailed;
    if (header.type == reader::RecordType::kProbe && reader::DecodeProbe(payload, probe))
        return Answer::kProbe;
    process.Refuse();
    return Answer::kFailed;
}

// The probe record for the opened file; kStopped or kReaderFailed when there is none.
ProbeFailure AskReader(int fd, const std::atomic<bool>* stop, reader::ProbeRecord& probe, std::string& cause)
{
    const auto keepWaiting = [stop] { return !stop || !stop->load(std::memory_order_relaxed); };
    if (!keepWaiting())
        return ProbeFailure::kStopped;
    ReaderProcess* process = ReadyReader(keepWaiting, cause);
    if (!process)
        return cause.empty() ? ProbeFailure::kStopped : ProbeFailure::kReaderFailed;
    ++t_reader->probes;
    const uint32_t number = ++t_reader->request;
    if (!process->SendFile(fd, number)) {
        cause = CauseWithMessages(*process);
        return ProbeFailure::kReaderFailed;
    }
    const Answer answer = ReadAnswer(*process, number, keepWaiting, probe);
    // What a reader wrote while it probed a file is shown only with that file's failure;
    // it is let go otherwise, so that it is never taken for a later file's.
    if (answer == Answer::kProbe) {
        process->TakeMessages();
        return ProbeFailure::kNone;
    }
    if (answer == Answer::kStopped)
        return ProbeFailure::kStopped;
    // A reader that answers out of turn after earlier files went wrong with one of those:
    // this file gets a fresh reader.
    if (answer == Answer::kOutOfTurn && number > 1)
        return AskReader(fd, stop, probe, cause);
    cause = CauseWithMessages(*process);
    return ProbeFailure::kReaderFailed;
}

} // namespace

std::string ProbeFailureText(const ProbeStatus& status)
{
    switch (status.failure) {
    case ProbeFailure::kNone:
        return {};
    case ProbeFailure::kOpen:
        return status.openReason;
    case ProbeFailure::kNotMp4:
        return "not an MP4 file";
    case ProbeFailure::kNoAacTrack:
        return "no AAC track";
    case ProbeFailure::kDecoderRefused:
        return "an AAC configuration the decoder does not support";
    case ProbeFailure::kNoAudio:
        return "an AAC track without audio";
    case ProbeFailure::kStopped:
        return "stopped";
    case ProbeFailure::kDamagedTable:
        return "an AAC track whose sample table is damaged";
    case ProbeFailure::kTooLarge:
        return "a movie box too large to be read";
    case ProbeFailure::kReaderFailed:
        return "reading it stopped the reader (" + status.readerCause + ")";
    }
    return {};
}

bool ApplyProbeRecord(const reader::ProbeRecord& probe, FileEntry& entry, ProbeStatus* status)
{
    const ProbeFailure failure = FailureOf(probe.outcome);
    if (failure != ProbeFailure::kNone)
        return MarkUnreadable(entry, status, failure);
    entry.sampleRate = probe.sampleRate;
    entry.channels = probe.channels;
    entry.totalSamples = probe.totalSamples;
    if (entry.sampleRate != 0 && entry.channels != 0)
        entry.durationSec = static_cast<double>(entry.totalSamples) / entry.sampleRate / entry.channels;
    return true;
}

bool ProbeMediaFile(const std::string& path, FileEntry& entry, const std::atomic<bool>* stop, ProbeStatus* status,
                    std::vector<reader::Chapter>* chapters)
{
    OpenFailure open;
    const int fd = OpenRegularFile(path, open);
    if (fd < 0) {
        if (status)
            status->openReason = OpenFailureText(open);
        return MarkUnreadable(entry, status, ProbeFailure::kOpen);
    }
    reader::ProbeRecord probe;
    std::string cause;
    const ProbeFailure failure = AskReader(fd, stop, probe, cause);
    CloseDescriptor(fd);
    if (failure != ProbeFailure::kNone) {
        if (status)
            status->readerCause = cause;
        return MarkUnreadable(entry, status, failure);
    }
    if (chapters)
        *chapters = std::move(probe.chapters);
    return ApplyProbeRecord(probe, entry, status);
}
