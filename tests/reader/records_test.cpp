// The program's side of the reader's records: every record is untrusted input, so each
// lie about a type, a length, a count, a range or the order is refused.
#include "protocol/records.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using namespace reader;
using Bytes = std::vector<uint8_t>;

// Builds records byte by byte and hands them to the decoders, which must accept the honest ones
// and refuse those with one false field. The Put helpers write numbers with the highest byte
// first, and the two payload structs lay out whole records whose counts and lengths can disagree
// with the data that follows. Other tests send a record through its encoder, strip the header with
// Payload and compare what the decoder returns. The last test feeds record types, without any
// bytes, to the state that keeps their order.
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The high half goes first, so the whole number keeps the byte order of Put32: 1 << 51 becomes 00
// 08 00 00 00 00 00 00.
void Put64(Bytes& b, uint64_t v)
{
    Put32(b, static_cast<uint32_t>(v >> 32));
    Put32(b, static_cast<uint32_t>(v));
}

// The length counts bytes, not letters: "Вступ" has five letters and is preceded by 10.
void PutText(Bytes& b, const std::string& text)
{
    Put32(b, static_cast<uint32_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
}

// The span only views the record's bytes, so it must not outlive them; passing a temporary is fine
// within the one expression that decodes it. The record has to be at least a header long.
std::span<const uint8_t> Payload(const Bytes& record)
{
    return std::span<const uint8_t>(record).subspan(kHeaderBytes);
}

// Makes a header alone, with no payload after it, so the length can claim anything at no cost in
// memory.
Bytes Header(uint32_t type, uint32_t length)
{
    Bytes b;
    Put32(b, type);
    Put32(b, length);
    return b;
}

// A header is judged before its payload is there, so each type has its own upper bound on the
// length. A probe has 22 fixed bytes: 1 of outcome, 4 of rate, 4 of channels, 8 of samples, 1 of
// warnings and 4 of chapter count. Each chapter then adds 8 of start, 4 of title length and the
// title itself. The cases sit right at a bound and just past it.
TEST(ReaderRecords, HeadersOfUnknownTypesOrOverlongPayloadsAreRefused)
{
    const struct {
        const char* name;
        uint32_t type;
        uint32_t length;
        bool accepted;
    } cases[] = {
        {"type 0", 0, 0, false},
        {"type past the last", 8, 0, false},
        {"an answer of its length", 7, 4, true},
        {"an answer longer than its number", 7, 5, false},
        {"hello of its length", 1, 5, true},
        {"hello longer than a hello", 1, 6, false},
        {"probe with the longest chapter list", 2, 22 + static_cast<uint32_t>(kMostChapters * (12 + kLargestChapterTitle)), true},
        {"probe longer than the longest chapter list", 2, 23 + static_cast<uint32_t>(kMostChapters * (12 + kLargestChapterTitle)), false},
        {"tags at their bound", 3, static_cast<uint32_t>(kLargestTagRecord), true},
        {"tags past their bound", 3, static_cast<uint32_t>(kLargestTagRecord) + 1, false},
        {"samples of one whole frame", 4, kMaxFrameSamples * 4, true},
        {"samples of more than a frame", 4, kMaxFrameSamples * 4 + 4, false},
        {"an end claiming 4 GiB", 5, 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        RecordHeader header;
        EXPECT_EQ(DecodeHeader(Header(c.type, c.length), header), c.accepted) << c.name;
    }
    RecordHeader header;
    EXPECT_FALSE(DecodeHeader(Bytes{0, 0, 0, 1}, header)) << "a header cut short";
}

// A sample takes four bytes, so 4096 bytes are 1024 samples and 4097 leave a remainder. An empty
// payload is refused too, rather than counted as zero samples.
TEST(ReaderRecords, SampleCountsAreWholeAndWithinAFrame)
{
    uint32_t count = 0;
    EXPECT_TRUE(SamplesInPayload(4096, count));
    EXPECT_EQ(count, 1024u);
    EXPECT_FALSE(SamplesInPayload(0, count)) << "no samples";
    EXPECT_FALSE(SamplesInPayload(4097, count)) << "part of a sample";
    EXPECT_FALSE(SamplesInPayload(kMaxFrameSamples * 4 + 4, count)) << "more than a frame";
}

TEST(ReaderRecords, ProbeRecordsStayWithinWhatTheDecoderCanPutOut)
{
    // The payload is well formed with an empty chapter list, 22 bytes in all, so a refusal comes
    // from the values passed in.
    const auto probe = [](uint8_t outcome, uint32_t rate, uint32_t channels, uint64_t samples) {
        Bytes b{outcome};
        Put32(b, rate);
        Put32(b, channels);
        Put64(b, samples);
        b.push_back(0);
        Put32(b, 0);
        return b;
    };
    // Samples are counted over all channels: 441000 of them in stereo at 44100 Hz last 5 s. A
    // refusal must have its properties at zero, so a known outcome with a rate beside it is
    // refused as well.
    const struct {
        const char* name;
        Bytes payload;
        bool accepted;
    } cases[] = {
        {"a stereo file", probe(0, 44100, 2, 441000), true},
        {"a refusal", probe(static_cast<uint8_t>(ProbeOutcome::kDamagedTable), 0, 0, 0), true},
        {"an outcome past the last", probe(kLastProbeOutcome + 1, 0, 0, 0), false},
        {"a refusal with properties", probe(static_cast<uint8_t>(ProbeOutcome::kNotMp4), 44100, 2, 1), false},
        {"a rate over 192 kHz", probe(0, 192001, 2, 1), false},
        {"65 channels", probe(0, 44100, 65, 1), false},
        {"years of samples", probe(0, 44100, 2, uint64_t(1) << 51), false},
        {"a byte too few", Bytes(21, 0), false},
        {"a byte too many", Bytes(23, 0), false},
    };
    for (const auto& c : cases) {
        ProbeRecord record;
        EXPECT_EQ(DecodeProbe(c.payload, record), c.accepted) << c.name;
    }
    ProbeRecord record;
    // Sends a record through the encoder, with values that differ from one another so that fields
    // swapped on one side would show.
    ASSERT_TRUE(DecodeProbe(Payload(EncodeProbe({ProbeOutcome::kReadable, 48000, 6, 123456, {}, 0})), record));
    EXPECT_EQ(record.sampleRate, 48000u);
    EXPECT_EQ(record.channels, 6u);
    EXPECT_EQ(record.totalSamples, 123456u);
}

// A stereo probe of 1000 frames (unless told) whose chapter list is built field by field.
struct ChapterPayload {
    uint8_t outcome = 0;
    uint8_t warnings = kChaptersUnsorted;
    // Written as it stands and not taken from the list, so it can claim more or fewer chapters
    // than follow.
    uint32_t count = 2;
    // Titles of two, three and four bytes to a letter, so a length counted in letters would not
    // match.
    std::vector<std::pair<uint64_t, std::string>> chapters = {{0, "Вступ"}, {500, "第二章 🎧"}};
    uint64_t frames = 1000;

    // For a refusal the rate, channels and samples are written as zero. Chapters or warnings are
    // then the one thing that can make it invalid.
    Bytes Build() const
    {
        Bytes b{outcome};
        Put32(b, outcome == 0 ? 44100 : 0);
        Put32(b, outcome == 0 ? 2 : 0);
        // The record counts samples over both channels, while chapter starts count frames, hence
        // the factor of 2: 1000 frames are 2000 samples.
        Put64(b, outcome == 0 ? 2 * frames : 0);
        b.push_back(warnings);
        Put32(b, count);
        for (const auto& [start, title] : chapters) {
            Put64(b, start);
            PutText(b, title);
        }
        return b;
    }
};

// Starts must rise strictly and lie before the end of the audio: with 1000 frames, 999 is accepted
// and 1000 is not. The warning for unsorted chapters is set by default, and it does not excuse a
// list that arrives out of order. Warnings are bits, so 15 sets the four known ones and 16 is the
// first unknown. A count of 3 runs past the two chapters present, and a count of 1 leaves bytes
// over; both are refused.
TEST(ReaderRecords, ChapterListsThatLieOrLeaveTheAudioAreRefused)
{
    const std::string longest(kLargestChapterTitle, 'a');
    // Gives starts 0, 1, 2 and so on with empty titles, which keeps even the longest list in
    // order.
    const auto startsAt = [](size_t count) {
        std::vector<std::pair<uint64_t, std::string>> list;
        for (uint64_t i = 0; i < count; ++i)
            list.push_back({i, ""});
        return list;
    };
    // Audio long enough for every start: only the count itself can refuse the list.
    constexpr uint64_t kLongAudio = 2 * kMostChapters;
    const struct {
        const char* name;
        ChapterPayload payload;
        bool accepted;
    } cases[] = {
        {"a well-formed list", {}, true},
        {"a title at its bound", {.count = 1, .chapters = {{0, longest}}}, true},
        {"no chapters", {.warnings = 0, .count = 0, .chapters = {}}, true},
        {"every warning", {.warnings = 15}, true},
        {"an unknown warning", {.warnings = 16}, false},
        {"a count past the record", {.count = 3}, false},
        {"a count short of the record", {.count = 1}, false},
        {"the most chapters", {.count = kMostChapters, .chapters = startsAt(kMostChapters), .frames = kLongAudio}, true},
        {"more than the most chapters",
         {.count = kMostChapters + 1, .chapters = startsAt(kMostChapters + 1), .frames = kLongAudio},
         false},
        {"a title over its bound", {.count = 1, .chapters = {{0, longest + "a"}}}, false},
        {"a title that is no UTF-8", {.count = 1, .chapters = {{0, "\xC3("}}}, false},
        {"starts out of order", {.chapters = {{500, "b"}, {0, "a"}}}, false},
        {"two chapters at one start", {.chapters = {{500, "a"}, {500, "b"}}}, false},
        {"a start at the end of the audio", {.chapters = {{0, "a"}, {1000, "b"}}}, false},
        {"a start just before the end", {.chapters = {{0, "a"}, {999, "b"}}}, true},
        {"chapters in a refusal", {.outcome = static_cast<uint8_t>(ProbeOutcome::kNotMp4), .warnings = 0, .count = 1, .chapters = {{0, "a"}}}, false},
        {"warnings in a refusal", {.outcome = static_cast<uint8_t>(ProbeOutcome::kNotMp4), .warnings = 1, .count = 0, .chapters = {}}, false},
    };
    for (const auto& c : cases) {
        ProbeRecord record;
        EXPECT_EQ(DecodeProbe(c.payload.Build(), record), c.accepted) << c.name;
    }
    // One channel makes samples and frames the same number, so the start at 95999 is the last
    // frame of 96000. An empty title is allowed and must come back empty.
    ProbeRecord sent{ProbeOutcome::kReadable, 48000, 1, 96000, {{0, ""}, {1, "Вступ"}, {95999, "終わり"}},
                     kChaptersPastEnd | kChaptersTooMany};
    ProbeRecord got;
    const Bytes record = EncodeProbe(sent);
    RecordHeader header;
    // The header is decoded from its own bytes first, which also shows that the encoder's type and
    // length pass the bounds checked above.
    ASSERT_TRUE(DecodeHeader(std::span<const uint8_t>(record).first(kHeaderBytes), header));
    ASSERT_TRUE(DecodeProbe(Payload(record), got));
    // Stops the test on a differing count, since the loop below indexes the decoded list by the
    // sent one.
    ASSERT_EQ(got.chapters.size(), sent.chapters.size());
    for (size_t i = 0; i < sent.chapters.size(); ++i) {
        EXPECT_EQ(got.chapters[i].start, sent.chapters[i].start);
        EXPECT_EQ(got.chapters[i].title, sent.chapters[i].title);
    }
    EXPECT_EQ(got.chapterWarnings, sent.chapterWarnings);
}

// Each of these records takes a narrow set of values: a flag is 0 or 1, the protocol version must
// be exactly this one, and a failure is one byte no higher than the last known code.
TEST(ReaderRecords, EndHelloAndFailureRecordsTakeOnlyTheirValues)
{
    EndRecord end;
    ASSERT_TRUE(DecodeEnd(Payload(EncodeEnd({7, 2, true})), end));
    EXPECT_EQ(end.decoded, 7u);
    EXPECT_EQ(end.replaced, 2u);
    EXPECT_TRUE(end.durationMismatch);
    // The two counts, 1 decoded and 0 replaced, are plausible, so the flag alone can be the reason
    // for the refusal.
    Bytes flagTwo;
    Put32(flagTwo, 1);
    Put32(flagTwo, 0);
    flagTwo.push_back(2);
    EXPECT_FALSE(DecodeEnd(flagTwo, end)) << "a flag of 2";

    HelloRecord hello;
    EXPECT_TRUE(DecodeHello(Payload(EncodeHello({kProtocolVersion, true})), hello));
    EXPECT_FALSE(DecodeHello(Payload(EncodeHello({kProtocolVersion + 1, true})), hello)) << "another version";

    FailureCode code;
    EXPECT_TRUE(DecodeFailure(Payload(EncodeFailure(FailureCode::kReadFailed)), code));
    EXPECT_EQ(code, FailureCode::kReadFailed);
    EXPECT_FALSE(DecodeFailure(Bytes{kLastFailureCode + 1}, code)) << "a code past the last";
    EXPECT_FALSE(DecodeFailure(Bytes{}, code)) << "no code";
}

// A tag record built field by field, so that one field at a time can lie.
struct TagPayload {
    uint32_t firstTextCount = 1;
    std::string firstText = "Title";
    uint32_t coverCount = 1;
    // The length the record claims, kept apart from the bytes written, so a cover can say 1000 and
    // bring 4.
    uint32_t coverLength = 4;
    uint32_t coverBytes = 4; // bytes actually present
    uint8_t warningKind = 0;
    std::string warningKey = "trkn";
    bool trailingByte = false;

    // The order of the writes is the record's layout, and the decoder depends on it: the text
    // items, the comment, two number pairs, the compilation flag, the covers and the warnings.
    // Nothing may follow.
    Bytes Build() const
    {
        Bytes b;
        Put32(b, firstTextCount);
        // At most one value is written whatever the count says, so a count of 2 or 65 promises
        // texts that are not there.
        for (uint32_t i = 0; i < std::min<uint32_t>(firstTextCount, 1); ++i)
            PutText(b, firstText);
        // The remaining text items are a zero count each; they cannot be skipped, because an item
        // is known by its position.
        for (size_t i = 1; i < kTextItemCount; ++i)
            Put32(b, 0);
        Put32(b, 0); // comment
        // Track and disc share one form: a byte for presence, then number and total in four bytes
        // each, here 12 of 12.
        for (int pair = 0; pair < 2; ++pair) {
            b.push_back(1);
            Put32(b, 12);
            Put32(b, 12);
        }
        b.push_back(0); // compilation
        Put32(b, coverCount);
        for (uint32_t i = 0; i < std::min<uint32_t>(coverCount, 1); ++i) {
            b.push_back(13);
            Put32(b, coverLength);
            b.insert(b.end(), coverBytes, 0xFF);
        }
        // A single warning: its kind, its key with a length before it, and a 64-bit size.
        Put32(b, 1);
        b.push_back(warningKind);
        PutText(b, warningKey);
        Put64(b, 0);
        if (trailingByte)
            b.push_back(0);
        return b;
    }
};

// Starting from a record that is accepted, each case changes one thing, so the refusal can be
// traced to it. The bad texts break UTF-8 in different ways: C3 needs a continuation byte and gets
// "(", C0 AF spells "/" in two bytes where one is required, and ED A0 80 encodes the surrogate
// U+D800. An empty cover is refused although its length is true.
TEST(ReaderRecords, TagRecordsThatLieAboutLengthsOrCountsAreRefused)
{
    const struct {
        const char* name;
        TagPayload payload;
        bool accepted;
    } cases[] = {
        {"a well-formed record", {}, true},
        {"65 values of one field", {.firstTextCount = 65}, false},
        {"a count of values past the record", {.firstTextCount = 2}, false},
        {"a text over 64 KiB", {.firstText = std::string(kLargestTagText + 1, 'a')}, false},
        {"a text that is no UTF-8", {.firstText = "\xC3("}, false},
        {"an overlong UTF-8 form", {.firstText = "\xC0\xAF"}, false},
        {"a UTF-16 surrogate", {.firstText = "\xED\xA0\x80"}, false},
        {"65 covers", {.coverCount = 65}, false},
        {"an empty cover", {.coverLength = 0, .coverBytes = 0}, false},
        {"a cover over 16 MiB", {.coverLength = static_cast<uint32_t>(kLargestTagPicture) + 1}, false},
        {"a cover longer than the record", {.coverLength = 1000, .coverBytes = 4}, false},
        {"a warning of an unknown kind", {.warningKind = kLastTagWarning + 1}, false},
        {"a warning key over 16 bytes", {.warningKey = std::string(17, 'k')}, false},
        {"a byte left over", {.trailingByte = true}, false},
    };
    for (const auto& c : cases) {
        TagRecord tags;
        EXPECT_EQ(DecodeTags(c.payload.Build(), tags), c.accepted) << c.name;
    }
    TagRecord cut;
    // The accepted record without its last byte, which belongs to the warning's size; the decoder
    // must notice that even the final field is incomplete.
    const Bytes whole = TagPayload{}.Build();
    EXPECT_FALSE(DecodeTags(std::span<const uint8_t>(whole).first(whole.size() - 1), cut)) << "a record cut short";
}

// Covers what the refusals above cannot show: that accepted values arrive unchanged. The first
// text item has two values, which must stay separate and in order, and the cover's data contains a
// zero byte, which must not end it early.
TEST(ReaderRecords, TagRecordsCrossIntact)
{
    TagRecord sent;
    sent.texts[0] = {"Héllo", "Wörld"};
    sent.comment = {"line"};
    sent.track = {true, 12, 12};
    sent.disc = {true, 1, 0};
    sent.compilation = true;
    sent.covers.push_back({13, {0xFF, 0xD8, 0xFF, 0x00}});
    sent.warnings.push_back({TagWarningKind::kItemTooLarge, "covr", 99});
    TagRecord got;
    ASSERT_TRUE(DecodeTags(Payload(EncodeTags(sent)), got));
    EXPECT_EQ(got.texts[0], sent.texts[0]);
    EXPECT_EQ(got.comment, sent.comment);
    EXPECT_EQ(got.track.total, 12);
    EXPECT_TRUE(got.compilation);
    // The counts are asserted before the first element is touched, so a lost cover or warning ends
    // the test instead of reading past an empty list.
    ASSERT_EQ(got.covers.size(), 1u);
    EXPECT_EQ(got.covers[0].data, sent.covers[0].data);
    ASSERT_EQ(got.warnings.size(), 1u);
    EXPECT_EQ(got.warnings[0].size, 99u);
}

// The four bytes of the number differ, so one that the encoder or the decoder alone dropped or
// misplaced would change it. Three bytes and five are both refused: the payload is exactly four.
TEST(ReaderRecords, AnAnswerCarriesItsRequestNumberAndNothingElse)
{
    uint32_t request = 0;
    ASSERT_TRUE(DecodeAnswer(Payload(EncodeAnswer(0x01020304u)), request));
    EXPECT_EQ(request, 0x01020304u);
    const Bytes cut = {0, 0, 1};
    EXPECT_FALSE(DecodeAnswer(cut, request));
    const Bytes longer = {0, 0, 0, 1, 0};
    EXPECT_FALSE(DecodeAnswer(longer, request));
}

// A conversion runs hello, probe, tags, any number of samples, then the end. A failure may take
// the place of a later record but not of the hello, and nothing is accepted after the end. The
// sequences check each step as it comes, so one that stops early, such as a hello and a failure,
// counts as accepted.
TEST(ReaderRecords, AConversionReaderMustKeepItsOrder)
{
    using T = RecordType;
    const struct {
        const char* name;
        std::vector<T> sequence;
        bool accepted;
    } cases[] = {
        {"the whole conversion", {T::kHello, T::kProbe, T::kTags, T::kSamples, T::kSamples, T::kEnd}, true},
        {"a file without samples", {T::kHello, T::kProbe, T::kTags, T::kEnd}, true},
        {"a failure after the hello", {T::kHello, T::kFailure}, true},
        {"a failure among the samples", {T::kHello, T::kProbe, T::kTags, T::kSamples, T::kFailure}, true},
        {"samples before the tags", {T::kHello, T::kProbe, T::kSamples}, false},
        {"a second hello", {T::kHello, T::kHello}, false},
        {"a failure first", {T::kFailure}, false},
        {"a probe in the samples", {T::kHello, T::kProbe, T::kTags, T::kSamples, T::kProbe}, false},
        {"anything after the end", {T::kHello, T::kProbe, T::kTags, T::kEnd, T::kSamples}, false},
        {"a probe reader's answer in a conversion", {T::kHello, T::kAnswer}, false},
    };
    for (const auto& c : cases) {
        // The order object remembers what it has accepted, so each sequence needs a new one.
        ConversionOrder order;
        bool accepted = true;
        // After the first refusal the short circuit stops asking, so a later record cannot turn
        // the result back to accepted.
        for (T type : c.sequence)
            accepted = accepted && order.Accept(type);
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }
}

} // namespace
