#include "engine/chapter_warnings.h"
#include "engine/conversion_task.h"
#include "engine/id3_tags.h"
#include "engine/messages.h"
#include "engine/part_lead_in.h"
#include "protocol/sample_conversion.h"
#include "platform/descriptor_io.h"
#include "platform/format_text.h"
#include "platform/ticks.h"
#include "settings/encoder_settings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

using reader::RecordType;

// Said once per run of the program: every reader runs alike.
std::atomic<bool> g_unfilteredSaid{false};

std::string FailureText(reader::FailureCode code, const std::string& source)
{
    switch (code) {
    case reader::FailureCode::kNotMp4:
        return "Error : could not open mp4 file : " + source;
    case reader::FailureCode::kTooLarge:
        return "Error : could not open mp4 file : " + source + " (its movie box is too large to be read)";
    case reader::FailureCode::kNoAacTrack:
        return "Error code: -1";
    case reader::FailureCode::kDecoderRefused:
        return "Error code: -2";
    case reader::FailureCode::kReadFailed:
        return "Reading from MP4 file failed.";
    case reader::FailureCode::kDecodeFailed:
        break;
    }
    return "An error occurred while decoding " + source;
}

// A part is read from its lead-in on.
std::vector<std::string> ReaderArguments(const CConversionTask& task, uint64_t leadIn, bool tags)
{
    std::vector<std::string> args = {"convert", std::to_string(task.m_sourceRate),
                                     std::to_string(task.m_sourceChannels), tags ? "tags" : "no-tags"};
    if (task.m_part) {
        args.push_back(std::to_string(task.m_part->first - leadIn));
        args.push_back(std::to_string(task.m_part->end));
        // Only the first part says what was wrong with the chapters; the rest need none
        // of them, and so their readers read no chapter list.
        if (task.m_part->number > 1)
            args.push_back("no-chapters");
    }
    return args;
}

// The longest frame FAAD2 makes, in samples of one channel: 1024 doubled by SBR.
constexpr uint64_t kLongestFrame = 2048;

// The samples a reader may send for the task, over the task's channels, from the frames
// its probe counted: the whole source to within a frame (its last frame may be cut short,
// and frame lengths that replace a sample table that cannot be trusted may run a frame
// longer); of a part, its frames and its lead-in, and at most a frame fewer where the
// source ends before the part does.
SampleBounds BoundsOf(const CConversionTask& task, const reader::ProbeRecord& probe, uint64_t leadIn)
{
    const uint64_t channels = task.m_sourceChannels;
    const uint64_t frames = reader::ProbeFrames(probe);
    const uint64_t slack = kLongestFrame * channels;
    if (!task.m_part || task.m_part->end < task.m_part->first)
        return {frames * channels > slack ? frames * channels - slack : 0, frames * channels + slack};
    const uint64_t from = task.m_part->first - leadIn;
    const uint64_t to = std::min(task.m_part->end, frames);
    const uint64_t fewest = to > from ? (to - from) * channels : 0;
    return {fewest > slack ? fewest - slack : 0, (task.m_part->end - from) * channels};
}

// Waits for room in the decode ring, then hands the samples on; false when the run stops.
// A record may hold more than the ring has room for: it goes in as room appears, in
// whole frames, so that the ring fills up and the channels stay in step.
bool WriteToRing(CConversionTask& task, int32_t* samples, uint32_t count)
{
    SampleRing& ring = task.DecodeRing();
    const uint32_t frame = task.m_sourceChannels;
    ApplySampleMask(samples, count, g_sampleMask);
    while (count > 0) {
        const uint32_t room = ring.Writable() / frame * frame;
        if (room == 0) {
            if (!task.Running())
                return false;
            Sleep(kRoomWaitMs);
            continue;
        }
        const uint32_t part = std::min(room, count);
        ring.Write(samples, part);
        samples += part;
        count -= part;
    }
    return true;
}

void ReportEnd(CConversionTask& task, const reader::EndRecord& end)
{
    if (end.durationMismatch)
        task.Run().PostLog("Incorrect frame duration.", LogWarning);
    if (end.replaced > 0)
        task.Run().PostLog(FormatText("%u damaged audio frames of %s were replaced by silence.", end.replaced,
                                      task.m_source.c_str()),
                           LogWarning);
}

} // namespace

void CConversionTask::FailReader(const std::string& cause)
{
    Fail("File Error: reading " + m_source + " stopped the decoder (" + cause + "); the file was not converted");
    ReportReaderMessages();
}

void CConversionTask::ReportReaderMessages()
{
    for (const std::string& line : m_reader->TakeMessages())
        m_run->PostLog("The reader of " + m_source + " wrote: " + line, LogWarning);
}

bool CConversionTask::TakeProbe(const std::vector<uint8_t>& payload)
{
    reader::ProbeRecord probe;
    if (!reader::DecodeProbe(payload, probe))
        return false;
    // A book split per chapter says it once, with its first part.
    const std::string warning = ChapterWarningText(m_source, probe.chapterWarnings);
    if (!warning.empty() && (!m_part || m_part->number <= 1))
        m_run->PostLog(warning, LogWarning);
    m_samplesExpected = BoundsOf(*this, probe, m_leadInFrames);
    // A part is one chapter already: its MP3 marks none.
    if (!m_part)
        m_chapters = std::move(probe.chapters);
    return true;
}

bool CConversionTask::TakeTags(const std::vector<uint8_t>& payload)
{
    reader::TagRecord tags;
    if (!reader::DecodeTags(payload, tags))
        return false;
    const int16_t version = g_settings.Id3v2Version;
    if (version == kNoTags)
        return true;
    m_tags = m_part ? ChapterPartTags(tags, m_part->title, m_part->number, m_part->count) : std::move(tags);
    m_tagVersion = version == kTagsId3v23 ? kId3v23 : kId3v24;
    std::vector<std::string> warnings;
    m_id3Tag = RenderTag(m_channels == 0 ? 0 : m_totalSamples / m_channels, warnings);
    // Covers can make the record tens of MiB, held by every file in progress; only a tag
    // that marks chapters is rendered again.
    if (m_chapters.empty())
        m_tags = {};
    for (const std::string& w : warnings)
        m_run->PostLog(w, LogWarning);
    return true;
}

std::vector<uint8_t> CConversionTask::RenderTag(uint64_t outputFrames, std::vector<std::string>& warnings) const
{
    return RenderId3Tag(m_tags, ChapterMarks(m_chapters, m_sourceRate, m_rate, outputFrames), m_source, m_tagVersion,
                        warnings);
}

std::vector<uint8_t> CConversionTask::FinalId3Tag(uint64_t outputFrames) const
{
    if (m_chapters.empty() || m_id3Tag.empty())
        return {};
    std::vector<std::string> said;
    return RenderTag(outputFrames, said);
}

bool CConversionTask::NextRecord(reader::RecordHeader& header, std::vector<uint8_t>& payload)
{
    const ReaderProcess::Read read = m_reader->NextRecord(header, payload, [this] { return Running(); });
    if (read == ReaderProcess::Read::kStopped) {
        m_reader->Stop();
        return false;
    }
    if (read == ReaderProcess::Read::kRecord && !m_order.Accept(header.type))
        return RefuseRecord();
    if (read == ReaderProcess::Read::kFailed) {
        FailReader(m_reader->Cause());
        return false;
    }
    return true;
}

bool CConversionTask::RefuseRecord(const std::string& why)
{
    m_reader->Refuse(why);
    FailReader(m_reader->Cause());
    return false;
}

bool CConversionTask::TakeFailure(reader::FailureCode code)
{
    Fail(FailureText(code, m_source));
    m_reader->Finish();
    ReportReaderMessages();
    return false;
}

bool CConversionTask::LaunchReader(bool tags)
{
    m_reader = std::make_shared<ReaderProcess>();
    m_order = reader::ConversionOrder();
    if (!m_reader->StartConversion(m_sourceFd, ReaderArguments(*this, m_leadInFrames, tags))) {
        FailReader(m_reader->Cause());
        return false;
    }
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    reader::HelloRecord hello;
    if (!NextRecord(header, payload))
        return false;
    if (!reader::DecodeHello(payload, hello))
        return RefuseRecord();
    if (!hello.filtered && !g_unfilteredSaid.exchange(true, std::memory_order_relaxed))
        m_run->PostLog("The reader process runs without its system-call filter: the system refused it.", LogWarning);
    return true;
}

bool CConversionTask::StartReading()
{
    m_samplesExpected = {};
    m_samplesTaken = 0;
    const LeadIn lead = m_part ? PartLeadIn(m_part->first, m_sourceRate, m_rate) : LeadIn{};
    m_leadInFrames = lead.sourceFrames;
    m_leadOutSamples = lead.outputFrames * m_channels;
    const bool started = LaunchReader(g_settings.Id3v2Version != kNoTags) && TakeOpeningRecords();
    // Kept open until then: a reader that died reading the tags is started again on it.
    CloseDescriptor(m_sourceFd);
    m_sourceFd = -1;
    return started;
}

bool CConversionTask::TakeOpeningRecords()
{
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    // The probe, then the tags; or a failure instead of either.
    if (!NextRecord(header, payload))
        return false;
    if (header.type == RecordType::kFailure)
        return KeepFailure(payload);
    if (!TakeProbe(payload))
        return RefuseRecord();
    const std::vector<uint8_t> probe = payload;
    // A tag parser that the file crashed, hung or took over costs the tags, not the file:
    // a fresh reader reads it again without them.
    const ReaderProcess::Read read = m_reader->NextRecord(header, payload, [this] { return Running(); });
    if (read == ReaderProcess::Read::kFailed && g_settings.Id3v2Version != kNoTags)
        return ReadWithoutTags(probe);
    if (read == ReaderProcess::Read::kStopped) {
        m_reader->Stop();
        return false;
    }
    if (read == ReaderProcess::Read::kFailed) {
        FailReader(m_reader->Cause());
        return false;
    }
    if (!m_order.Accept(header.type))
        return RefuseRecord();
    if (header.type == RecordType::kFailure)
        return KeepFailure(payload);
    return TakeTags(payload) || RefuseRecord();
}

bool CConversionTask::ReadWithoutTags(const std::vector<uint8_t>& probe)
{
    m_run->PostLog("The tags of " + m_source + " cannot be read (the reader stopped: " + m_reader->Cause() +
                       "); they are left out.",
                   LogWarning);
    if (!LaunchReader(false))
        return false;
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    for (int record = 0; record < 2; ++record) {
        if (!NextRecord(header, payload))
            return false;
        if (header.type == RecordType::kFailure)
            return KeepFailure(payload);
        // The same file gives the same probe; the tags are those of a reader told to read
        // none.
        const bool valid = header.type == RecordType::kProbe ? payload == probe : TakeTags(payload);
        if (!valid)
            return RefuseRecord();
    }
    return true;
}

// The failure is reported by the source stage, as a decoding failure always was.
bool CConversionTask::KeepFailure(const std::vector<uint8_t>& payload)
{
    reader::FailureCode code;
    if (!reader::DecodeFailure(payload, code))
        return RefuseRecord();
    m_pendingFailure = code;
    return true;
}

bool CConversionTask::DecodeSource()
{
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    std::vector<int32_t> samples(reader::kMaxFrameSamples);
    if (m_pendingFailure)
        return TakeFailure(*m_pendingFailure);
    for (;;) {
        if (!NextRecord(header, payload))
            return !Failed();
        reader::FailureCode code;
        if (header.type == RecordType::kFailure)
            return reader::DecodeFailure(payload, code) ? TakeFailure(code) : RefuseRecord();
        if (header.type == RecordType::kEnd)
            return TakeEnd(payload);
        uint32_t count = 0;
        // Whole frames of the layout the effects chain was built for, nothing else; no
        // more than the source (or the part) holds.
        if (!reader::SamplesInPayload(header.length, count) || m_sourceChannels == 0 ||
            count % m_sourceChannels != 0)
            return RefuseRecord();
        if (count > m_samplesExpected.most - m_samplesTaken)
            return RefuseRecord("it sent more audio than the file holds");
        m_samplesTaken += count;
        std::memcpy(samples.data(), payload.data(), payload.size());
        if (!WriteToRing(*this, samples.data(), count)) {
            m_reader->Stop();
            return true;
        }
    }
}

bool CConversionTask::TakeEnd(const std::vector<uint8_t>& payload)
{
    reader::EndRecord end;
    if (!reader::DecodeEnd(payload, end))
        return RefuseRecord();
    ReportEnd(*this, end);
    if (!m_reader->Finish()) {
        FailReader(m_reader->Cause());
        return false;
    }
    // Silence alone is no conversion: a source of which nothing decodes fails.
    if (end.decoded == 0) {
        Fail("An error occurred while decoding " + m_source);
        ReportReaderMessages();
        return false;
    }
    if (m_samplesTaken < m_samplesExpected.fewest) {
        FailReader("it sent less audio than the file holds");
        return false;
    }
    ReportReaderMessages();
    m_sourceEnded.store(true, std::memory_order_release);
    return true;
}
