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
std::vector<std::string> ReaderArguments(const CConversionTask& task, uint64_t leadIn)
{
    std::vector<std::string> args = {"convert", std::to_string(task.m_sourceRate),
                                     std::to_string(task.m_sourceChannels),
                                     g_settings.Id3v2Version == kNoTags ? "no-tags" : "tags"};
    if (task.m_part) {
        args.push_back(std::to_string(task.m_part->first - leadIn));
        args.push_back(std::to_string(task.m_part->end));
    }
    return args;
}

// The samples a reader may send for the task: a part's frames and its lead-in in every
// channel, or any number for the whole source.
uint64_t SamplesAllowed(const CConversionTask& task, uint64_t leadIn)
{
    if (!task.m_part || task.m_part->end < task.m_part->first)
        return UINT64_MAX;
    return (task.m_part->end - task.m_part->first + leadIn) * task.m_sourceChannels;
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

bool CConversionTask::RefuseRecord()
{
    m_reader->Refuse();
    FailReader(m_reader->Cause());
    return false;
}

bool CConversionTask::TakeFailure(reader::FailureCode code)
{
    Fail(FailureText(code, m_source));
    m_reader->Finish();
    return false;
}

bool CConversionTask::StartReading()
{
    m_reader = std::make_shared<ReaderProcess>();
    m_order = reader::ConversionOrder();
    const LeadIn lead = m_part ? PartLeadIn(m_part->first, m_sourceRate, m_rate) : LeadIn{};
    m_leadInFrames = lead.sourceFrames;
    m_leadOutSamples = lead.outputFrames * m_channels;
    const bool started = m_reader->StartConversion(m_sourceFd, ReaderArguments(*this, m_leadInFrames));
    CloseDescriptor(m_sourceFd);
    m_sourceFd = -1;
    if (!started) {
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
    // The probe, then the tags; or a failure instead of either.
    for (int record = 0; record < 2; ++record) {
        if (!NextRecord(header, payload))
            return false;
        // The failure is reported by the source stage, as a decoding failure always was.
        reader::FailureCode code;
        if (header.type == RecordType::kFailure) {
            if (!reader::DecodeFailure(payload, code))
                return RefuseRecord();
            m_pendingFailure = code;
            return true;
        }
        // The order is checked: a probe first, then the tags.
        const bool valid = header.type == RecordType::kProbe ? TakeProbe(payload) : TakeTags(payload);
        if (!valid)
            return RefuseRecord();
    }
    return true;
}

bool CConversionTask::DecodeSource()
{
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    std::vector<int32_t> samples(reader::kMaxFrameSamples);
    if (m_pendingFailure)
        return TakeFailure(*m_pendingFailure);
    uint64_t allowed = SamplesAllowed(*this, m_leadInFrames);
    for (;;) {
        if (!NextRecord(header, payload))
            return !Failed();
        reader::FailureCode code;
        if (header.type == RecordType::kFailure)
            return reader::DecodeFailure(payload, code) ? TakeFailure(code) : RefuseRecord();
        if (header.type == RecordType::kEnd)
            return TakeEnd(payload);
        uint32_t count = 0;
        // Whole frames of the layout the effects chain was built for, nothing else; of a
        // part, no more than it holds (fewer when the source ends before its end).
        if (!reader::SamplesInPayload(header.length, count) || m_sourceChannels == 0 ||
            count % m_sourceChannels != 0 || count > allowed)
            return RefuseRecord();
        allowed -= count;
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
        return false;
    }
    m_sourceEnded.store(true, std::memory_order_release);
    return true;
}
