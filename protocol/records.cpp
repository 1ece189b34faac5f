/*
 * Turns the reader's records into bytes and back. An encoder appends its fields to a ByteWriter,
 * which starts with a blank length in the header and fills it in at the end. On the way back
 * DecodeHeader checks type and length, and the decoder for that type walks the payload through a
 * ByteReader, succeeding only if the fields fit their bounds and no byte is left over. An encoder
 * and its decoder must keep the same field order, because nothing in the payload names the fields.
 * ConversionOrder separately checks the sequence of record types.
 */
#include "protocol/records.h"

#include "protocol/byte_reader.h"
#include "protocol/utf8_text.h"

namespace reader {

namespace {

// Builds one record. Finish moves the buffer out, so a writer serves for a single record.
class ByteWriter {
public:
    explicit ByteWriter(RecordType type)
    {
        U32(static_cast<uint32_t>(type));
        // Holds the place of the payload length until Finish knows it.
        U32(0);
    }

    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U32(uint32_t v) { Field(v, 4); }
    void U64(uint64_t v) { Field(v, 8); }
    void Bytes(std::span<const uint8_t> bytes)
    {
        U32(static_cast<uint32_t>(bytes.size()));
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    void Text(const std::string& text) { Bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }

    // The record with the payload's length in its header.
    std::vector<uint8_t> Finish()
    {
        // The header does not count itself: a hello is 13 bytes in all and its length field says
        // 5.
        const uint32_t length = static_cast<uint32_t>(m_bytes.size() - kHeaderBytes);
        for (int i = 0; i < 4; ++i)
            m_bytes[4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        return std::move(m_bytes);
    }

private:
    void Field(uint64_t v, int width)
    {
        // Most significant byte first, as ByteReader expects: 0x01020304 goes out as 01 02 03 04.
        for (int i = width - 1; i >= 0; --i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    std::vector<uint8_t> m_bytes;
};

// The outcome, rate, channels and length of a probe; then its chapter warnings and count.
constexpr uint32_t kProbeFields = 17;
constexpr uint32_t kChapterListFields = 5;
// A chapter's start, and its title's length before the title.
constexpr uint32_t kChapterFields = 12;
constexpr uint8_t kAllChapterWarnings = kChaptersDamaged | kChaptersUnsorted | kChaptersPastEnd | kChaptersTooMany;

// The bound DecodeHeader puts on a length before the payload is looked at. The fixed sizes are
// sums of field widths, such as 4 + 4 + 1 = 9 for kEnd, so a field added to an encoder must be
// added here too. A full probe comes to 17 + 5 + 4096 * (12 + 1024) = 4243478 bytes.
uint32_t LargestPayload(RecordType type)
{
    switch (type) {
    case RecordType::kHello: return 5;
    case RecordType::kProbe:
        return kProbeFields + kChapterListFields + kMostChapters * (kChapterFields + kLargestChapterTitle);
    case RecordType::kTags: return kLargestTagRecord;
    case RecordType::kSamples: return kMaxFrameSamples * sizeof(int32_t);
    case RecordType::kEnd: return 9;
    case RecordType::kFailure: return 1;
    case RecordType::kAnswer: return 4;
    }
    return 0;
}

bool ReadText(mp4::ByteReader& in, size_t limit, std::string& text)
{
    const uint32_t length = in.U32();
    // A failed read yields 0, which would pass for an empty text, so ok() is tested as well. The
    // length is checked before anything is copied.
    if (!in.ok() || length > limit || length > in.remaining())
        return false;
    const std::span<const uint8_t> bytes = in.Take(length);
    if (!ValidUtf8(bytes))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool ReadTextList(mp4::ByteReader& in, std::vector<std::string>& values)
{
    const uint32_t count = in.U32();
    // The count is bounded before the resize, so a false count cannot cause a large allocation.
    if (!in.ok() || count > kMostTagValues)
        return false;
    values.resize(count);
    for (std::string& v : values)
        if (!ReadText(in, kLargestTagText, v))
            return false;
    return true;
}

void WriteTextList(ByteWriter& out, const std::vector<std::string>& values)
{
    out.U32(static_cast<uint32_t>(values.size()));
    for (const std::string& v : values)
        out.Text(v);
}

// Takes nine bytes whether or not the pair is present, so the layout stays fixed. Negative numbers
// travel as their unsigned 32-bit pattern: -1 is written as FFFFFFFF and ReadNumbers casts it
// back.
void WriteNumbers(ByteWriter& out, const NumberPair& pair)
{
    out.U8(pair.present ? 1 : 0);
    out.U32(static_cast<uint32_t>(pair.number));
    out.U32(static_cast<uint32_t>(pair.total));
}

// Accepts 0 and 1 alone; a 2 is refused, so a flag has just one encoding for each value.
bool ReadFlag(mp4::ByteReader& in, bool& flag)
{
    const uint8_t v = in.U8();
    flag = v == 1;
    return in.ok() && v <= 1;
}

bool ReadNumbers(mp4::ByteReader& in, NumberPair& pair)
{
    if (!ReadFlag(in, pair.present))
        return false;
    pair.number = static_cast<int32_t>(in.U32());
    pair.total = static_cast<int32_t>(in.U32());
    return in.ok();
}

bool ReadCovers(mp4::ByteReader& in, std::vector<Cover>& covers)
{
    const uint32_t count = in.U32();
    if (!in.ok() || count > kMostCovers)
        return false;
    covers.resize(count);
    size_t total = 0;
    for (Cover& c : covers) {
        c.format = in.U8();
        const uint32_t length = in.U32();
        // An empty cover is refused here, as is one longer than the bytes left.
        if (!in.ok() || length == 0 || length > kLargestTagPicture || length > in.remaining())
            return false;
        total += length;
        // Covers are bounded together as well as singly: four of 16 MiB reach the limit exactly,
        // and one more byte fails.
        if (total > kLargestTagItem)
            return false;
        const std::span<const uint8_t> bytes = in.Take(length);
        c.data.assign(bytes.begin(), bytes.end());
    }
    return true;
}

bool ReadWarnings(mp4::ByteReader& in, std::vector<TagWarning>& warnings)
{
    const uint32_t count = in.U32();
    if (!in.ok() || count > kMostTagWarnings)
        return false;
    warnings.resize(count);
    for (TagWarning& w : warnings) {
        const uint8_t kind = in.U8();
        // The kind is range-checked before the cast, so the enum holds a named value. The key's
        // limit of 16 bytes leaves room for four Latin-1 characters, at most 8 bytes in UTF-8.
        if (!in.ok() || kind > kLastTagWarning || !ReadText(in, 16, w.key))
            return false;
        w.kind = static_cast<TagWarningKind>(kind);
        w.size = in.U64();
    }
    // Covers the last size field; the reader stays failed, so one check after the loop is enough.
    return in.ok();
}

// A book's chapters: at most kMostChapters, titles of valid UTF-8 within their bound, starts
// strictly increasing and below the audio's length in frames.
bool ReadChapters(mp4::ByteReader& in, uint64_t frames, std::vector<Chapter>& chapters)
{
    const uint32_t count = in.U32();
    // A chapter takes at least 12 bytes, so 100 chapters need 1200 bytes left. This ties the
    // resize below to data that is really there.
    if (!in.ok() || count > kMostChapters || count > in.remaining() / kChapterFields)
        return false;
    chapters.resize(count);
    for (size_t i = 0; i < chapters.size(); ++i) {
        Chapter& c = chapters[i];
        c.start = in.U64();
        // Starts of 0, 500, 500 fail at the third entry, since equal starts are refused too. With
        // frames at 0 no chapter can pass.
        if (!ReadText(in, kLargestChapterTitle, c.title) || c.start >= frames ||
            (i > 0 && c.start <= chapters[i - 1].start))
            return false;
    }
    return true;
}

// A decoder's last check: every field read, nothing left over.
bool Complete(const mp4::ByteReader& in)
{
    return in.ok() && in.remaining() == 0;
}

} // namespace

std::vector<uint8_t> EncodeHello(const HelloRecord& hello)
{
    ByteWriter out(RecordType::kHello);
    out.U32(hello.version);
    out.U8(hello.filtered ? 1 : 0);
    return out.Finish();
}

// Writes the chapters as given. The caller must already have them sorted, within the audio and
// within the count and title bounds, or DecodeProbe refuses the record.
std::vector<uint8_t> EncodeProbe(const ProbeRecord& probe)
{
    ByteWriter out(RecordType::kProbe);
    out.U8(static_cast<uint8_t>(probe.outcome));
    out.U32(probe.sampleRate);
    out.U32(probe.channels);
    out.U64(probe.totalSamples);
    out.U8(probe.chapterWarnings);
    out.U32(static_cast<uint32_t>(probe.chapters.size()));
    for (const Chapter& c : probe.chapters) {
        out.U64(c.start);
        out.Text(c.title);
    }
    return out.Finish();
}

std::vector<uint8_t> EncodeTags(const TagRecord& tags)
{
    ByteWriter out(RecordType::kTags);
    // The number of text fields is fixed by kTextItemCount and not written; each field carries
    // just its own count of values.
    for (const auto& values : tags.texts)
        WriteTextList(out, values);
    WriteTextList(out, tags.comment);
    WriteNumbers(out, tags.track);
    WriteNumbers(out, tags.disc);
    out.U8(tags.compilation ? 1 : 0);
    out.U32(static_cast<uint32_t>(tags.covers.size()));
    for (const Cover& c : tags.covers) {
        out.U8(c.format);
        out.Bytes(c.data);
    }
    out.U32(static_cast<uint32_t>(tags.warnings.size()));
    for (const TagWarning& w : tags.warnings) {
        out.U8(static_cast<uint8_t>(w.kind));
        out.Text(w.key);
        out.U64(w.size);
    }
    return out.Finish();
}

std::vector<uint8_t> EncodeEnd(const EndRecord& end)
{
    ByteWriter out(RecordType::kEnd);
    out.U32(end.decoded);
    out.U32(end.replaced);
    out.U8(end.durationMismatch ? 1 : 0);
    return out.Finish();
}

std::vector<uint8_t> EncodeFailure(FailureCode code)
{
    ByteWriter out(RecordType::kFailure);
    out.U8(static_cast<uint8_t>(code));
    return out.Finish();
}

std::vector<uint8_t> EncodeAnswer(uint32_t request)
{
    ByteWriter out(RecordType::kAnswer);
    out.U32(request);
    return out.Finish();
}

std::vector<uint8_t> EncodeSamplesHeader(uint32_t count)
{
    ByteWriter out(RecordType::kSamples);
    std::vector<uint8_t> header = out.Finish();
    // Finish saw no payload and wrote 0, so the length is replaced here: 1024 samples give 4096,
    // or 00 00 10 00.
    const uint32_t length = count * static_cast<uint32_t>(sizeof(int32_t));
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    return header;
}

bool DecodeHeader(std::span<const uint8_t> bytes, RecordHeader& header)
{
    mp4::ByteReader in(bytes);
    const uint32_t type = in.U32();
    header.length = in.U32();
    // Exactly eight bytes are required, and the type is checked before the cast so that
    // LargestPayload sees a known one.
    if (!Complete(in) || type < static_cast<uint32_t>(RecordType::kHello) ||
        type > static_cast<uint32_t>(kLastRecordType))
        return false;
    header.type = static_cast<RecordType>(type);
    return header.length <= LargestPayload(header.type);
}

bool DecodeHello(std::span<const uint8_t> payload, HelloRecord& hello)
{
    mp4::ByteReader in(payload);
    hello.version = in.U32();
    // Another protocol version is refused outright, even when the record is well formed.
    return ReadFlag(in, hello.filtered) && Complete(in) && hello.version == kProtocolVersion;
}

bool DecodeProbe(std::span<const uint8_t> payload, ProbeRecord& probe)
{
    mp4::ByteReader in(payload);
    const uint8_t outcome = in.U8();
    probe.sampleRate = in.U32();
    probe.channels = in.U32();
    probe.totalSamples = in.U64();
    probe.chapterWarnings = in.U8();
    // ReadChapters needs the length in frames, so the channel and sample counts must be read
    // before it.
    if (!ReadChapters(in, ProbeFrames(probe), probe.chapters) || !Complete(in) || outcome > kLastProbeOutcome ||
        (probe.chapterWarnings & ~kAllChapterWarnings) != 0)
        return false;
    probe.outcome = static_cast<ProbeOutcome>(outcome);
    // An unreadable file must carry zeros throughout. Its chapter list is then empty as well,
    // because zero frames admit no start.
    if (probe.outcome != ProbeOutcome::kReadable)
        return probe.sampleRate == 0 && probe.channels == 0 && probe.totalSamples == 0 && probe.chapterWarnings == 0;
    // Within what FAAD2 can put out; at most days of audio, so durations stay exact.
    return probe.sampleRate <= kHighestRate && probe.channels <= kMostChannels &&
           probe.totalSamples <= (uint64_t(1) << 50);
}

bool DecodeTags(std::span<const uint8_t> payload, TagRecord& tags)
{
    mp4::ByteReader in(payload);
    for (auto& values : tags.texts)
        if (!ReadTextList(in, values))
            return false;
    // The operands run left to right and stop at the first failure, so their order is the field
    // order of EncodeTags and cannot be rearranged freely.
    return ReadTextList(in, tags.comment) && ReadNumbers(in, tags.track) && ReadNumbers(in, tags.disc) &&
           ReadFlag(in, tags.compilation) && ReadCovers(in, tags.covers) && ReadWarnings(in, tags.warnings) &&
           Complete(in);
}

bool DecodeEnd(std::span<const uint8_t> payload, EndRecord& end)
{
    mp4::ByteReader in(payload);
    end.decoded = in.U32();
    end.replaced = in.U32();
    return ReadFlag(in, end.durationMismatch) && Complete(in);
}

bool DecodeFailure(std::span<const uint8_t> payload, FailureCode& code)
{
    mp4::ByteReader in(payload);
    const uint8_t value = in.U8();
    // Set even when the value is out of range; use code only after a true result.
    code = static_cast<FailureCode>(value);
    return Complete(in) && value <= kLastFailureCode;
}

bool DecodeAnswer(std::span<const uint8_t> payload, uint32_t& request)
{
    mp4::ByteReader in(payload);
    request = in.U32();
    return Complete(in);
}

// A length of 8 gives 2 samples and 6 is refused. Zero is refused here although DecodeHeader lets
// it through.
bool SamplesInPayload(uint32_t length, uint32_t& count)
{
    count = length / sizeof(int32_t);
    return length % sizeof(int32_t) == 0 && count > 0 && count <= kMaxFrameSamples;
}

// Returns whether type may come next and moves the stage on. kAnswer is refused at every stage, as
// it belongs to probe readers.
bool ConversionOrder::Accept(RecordType type)
{
    if (m_stage == Stage::kDone)
        return false;
    if (type == RecordType::kFailure) {
        // The stage is read before it is overwritten; a failure ahead of the hello is refused but
        // still finishes the stream.
        const bool allowed = m_stage != Stage::kHello;
        m_stage = Stage::kDone;
        return allowed;
    }
    switch (m_stage) {
    case Stage::kHello:
        // The stage advances whether or not the type matches, so the caller must stop at the first
        // false.
        m_stage = Stage::kProbe;
        return type == RecordType::kHello;
    case Stage::kProbe:
        m_stage = Stage::kTags;
        return type == RecordType::kProbe;
    case Stage::kTags:
        m_stage = Stage::kSamples;
        return type == RecordType::kTags;
    case Stage::kSamples:
        // Samples leave the stage as it is, so any number may follow, including none before the
        // end.
        if (type == RecordType::kEnd)
            m_stage = Stage::kDone;
        return type == RecordType::kSamples || type == RecordType::kEnd;
    case Stage::kDone:
        break;
    }
    return false;
}

} // namespace reader
