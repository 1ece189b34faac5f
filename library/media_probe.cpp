#include "library/media_probe.h"

#include "engine/reader_process.h"
#include "platform/descriptor_io.h"
#include "platform/regular_file.h"

#include <memory>

namespace {

// A reader serves this many files, then a fresh one takes over: its CPU-time limit
// counts over everything it did.
constexpr int kProbesPerReader = 500;

// The probing thread's reader, started on its first probe and after each failure.
struct ProbeReader {
    ReaderProcess process;
    int probes = 0;
};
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
    if (!process->SendFile(fd)) {
        cause = process->Cause();
        return ProbeFailure::kReaderFailed;
    }
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    const ReaderProcess::Read read = process->NextRecord(header, payload, keepWaiting);
    if (read == ReaderProcess::Read::kStopped) {
        // It may be deep in a large file: a fresh reader takes the next one.
        process->Stop();
        return ProbeFailure::kStopped;
    }
    if (read == ReaderProcess::Read::kRecord) {
        if (header.type == reader::RecordType::kProbe && reader::DecodeProbe(payload, probe))
            return ProbeFailure::kNone;
        process->Refuse();
    }
    cause = process->Cause();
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
