#pragma once
// The records the reader process sends to the program over a pipe or a socket. Each is a
// header (type and payload length, 32-bit big-endian each) followed by its payload. The
// program takes every record as untrusted input: the decoders below check the type, each
// length against its bound, every count and range, and the order of the records.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace reader {

enum class RecordType : uint32_t {
    kHello = 1,   // first record of every reader: version, whether its filter is active
    kProbe = 2,   // the audio properties of a file
    kTags = 3,    // the tag items of a file, checked and bounded
    kSamples = 4, // decoded samples, 32-bit, masked, in the task's channel layout
    kEnd = 5,     // the whole source was decoded
    kFailure = 6, // the file cannot be converted; the reader ends
    kAnswer = 7,  // a probe reader: the number of the request that the next record answers
};
inline constexpr RecordType kLastRecordType = RecordType::kAnswer;

inline constexpr uint32_t kProtocolVersion = 1;
inline constexpr size_t kHeaderBytes = 8;

// The largest frame FAAD2 returns: 64 channels of 2048 samples (1024 doubled by SBR).
inline constexpr uint32_t kMaxFrameSamples = 64 * 2048;
// The largest picture copied into an MP3; a larger one is left out, so a damaged or
// absurd cover never makes every player load it.
inline constexpr size_t kLargestTagPicture = 16u << 20;
// The largest tag item read from the source at all: room for a few such covers.
inline constexpr size_t kLargestTagItem = 4 * kLargestTagPicture;
inline constexpr size_t kLargestTagText = 64u << 10; // bytes of one text value
inline constexpr size_t kMostTagValues = 64;        // values of one text field
inline constexpr size_t kMostCovers = 64;
inline constexpr size_t kMostTagWarnings = 256;
// Every cover together stays within one tag item, plus room for the texts.
inline constexpr size_t kLargestTagRecord = kLargestTagItem + (8u << 20);
inline constexpr uint32_t kHighestRate = 192000;
inline constexpr uint32_t kMostChannels = 64;

struct RecordHeader {
    RecordType type = RecordType::kHello;
    uint32_t length = 0;
};

struct HelloRecord {
    uint32_t version = kProtocolVersion;
    bool filtered = false; // the system-call filter is in force
};

enum class ProbeOutcome : uint8_t {
    kReadable = 0,
    kNotMp4,         // not an MP4 container the reader understands
    kNoAacTrack,     // an MP4 container without an AAC track
    kDecoderRefused, // an AAC configuration the decoder does not take
    kDamagedTable,   // the AAC track's sample table is damaged
    kTooLarge,       // a box too large to be read into memory
};
inline constexpr uint8_t kLastProbeOutcome = static_cast<uint8_t>(ProbeOutcome::kTooLarge);

// A book holds at most this many chapters; a longer list keeps its first ones.
inline constexpr size_t kMostChapters = 4096;
inline constexpr size_t kLargestChapterTitle = 1024; // bytes of UTF-8

// One chapter of a book: where it starts, in sample frames (one sample of every channel)
// at ProbeRecord::sampleRate, counted from the first frame the conversion keeps (after
// the encoder's priming and the edit list are trimmed). A chapter ends where the next
// one starts, the last one at the end of the audio.
struct Chapter {
    uint64_t start = 0;
    std::string title; // UTF-8; empty when the book names none
};

// What was wrong with a book's chapter list, as bits of ProbeRecord::chapterWarnings;
// the list as sent is mended: sorted, within the audio, at most kMostChapters long.
enum ChapterWarning : uint8_t {
    kChaptersDamaged = 1,  // a list or title that claims more than it holds; left out
    kChaptersUnsorted = 2, // entries out of order or at one time; sorted, duplicates dropped
    kChaptersPastEnd = 4,  // entries at or past the end of the audio; dropped
    kChaptersTooMany = 8,  // more than kMostChapters entries; the rest dropped
};

struct ProbeRecord {
    ProbeOutcome outcome = ProbeOutcome::kReadable;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint64_t totalSamples = 0; // counted over all channels
    std::vector<Chapter> chapters; // sorted by start, starts unique and within the audio
    uint8_t chapterWarnings = 0;   // ChapterWarning bits
};

// The probed audio's length in sample frames: every chapter starts before it.
inline uint64_t ProbeFrames(const ProbeRecord& probe)
{
    return probe.channels == 0 ? 0 : probe.totalSamples / probe.channels;
}

// The MP4 text items in the order of TagRecord::texts.
inline constexpr const char* kTextItems[] = {"\xA9nam", "\xA9" "ART", "\xA9" "alb", "aART",
                                             "\xA9wrt", "\xA9gen", "\xA9" "day"};
inline constexpr size_t kTextItemCount = std::size(kTextItems);

struct NumberPair {
    bool present = false;
    int32_t number = 0;
    int32_t total = 0;
};

struct Cover {
    uint8_t format = 0; // TagLib's MP4 cover-art format code
    std::vector<uint8_t> data;
};

enum class TagWarningKind : uint8_t {
    kItemDamaged = 0, // an item that claims more than its list or the file holds
    kItemTooLarge,    // an item over kLargestTagItem
    kCoverLeftOut,    // an empty cover or one over kLargestTagPicture
    kUnreadable,      // the tag list as a whole cannot be read
};
inline constexpr uint8_t kLastTagWarning = static_cast<uint8_t>(TagWarningKind::kUnreadable);

struct TagWarning {
    TagWarningKind kind = TagWarningKind::kItemDamaged;
    std::string key; // the item's four-character name, as Latin-1 turned into UTF-8
    uint64_t size = 0;
};

struct TagRecord {
    std::vector<std::string> texts[kTextItemCount]; // UTF-8 values of each text item
    std::vector<std::string> comment;
    NumberPair track;
    NumberPair disc;
    bool compilation = false;
    std::vector<Cover> covers;
    std::vector<TagWarning> warnings;
};

struct EndRecord {
    uint32_t decoded = 0;          // frames the decoder made
    uint32_t replaced = 0;         // frames it refused, written as silence
    bool durationMismatch = false; // the sample table disagreed with the decoded lengths
};

enum class FailureCode : uint8_t {
    kNotMp4 = 0,     // the container cannot be read
    kTooLarge,       // a box too large to be read into memory
    kNoAacTrack,     // no track with a parsable AAC configuration
    kDecoderRefused, // the decoder refused the track's configuration
    kReadFailed,     // an access unit could not be read
    kDecodeFailed,   // the decoded audio does not fit the task, or none decoded at all
};
inline constexpr uint8_t kLastFailureCode = static_cast<uint8_t>(FailureCode::kDecodeFailed);

// Encoders: the whole record, header included.
std::vector<uint8_t> EncodeHello(const HelloRecord& hello);
std::vector<uint8_t> EncodeProbe(const ProbeRecord& probe);
std::vector<uint8_t> EncodeTags(const TagRecord& tags);
std::vector<uint8_t> EncodeEnd(const EndRecord& end);
std::vector<uint8_t> EncodeFailure(FailureCode code);
std::vector<uint8_t> EncodeAnswer(uint32_t request);
// Only the header: the samples follow as they are, native 32-bit integers.
std::vector<uint8_t> EncodeSamplesHeader(uint32_t count);

// Decoders: false when the bytes are not a well-formed record of that type within its
// bounds. A header of an unknown type, or longer than its type allows, is refused.
bool DecodeHeader(std::span<const uint8_t> bytes, RecordHeader& header);
bool DecodeHello(std::span<const uint8_t> payload, HelloRecord& hello);
bool DecodeProbe(std::span<const uint8_t> payload, ProbeRecord& probe);
bool DecodeTags(std::span<const uint8_t> payload, TagRecord& tags);
bool DecodeEnd(std::span<const uint8_t> payload, EndRecord& end);
bool DecodeFailure(std::span<const uint8_t> payload, FailureCode& code);
bool DecodeAnswer(std::span<const uint8_t> payload, uint32_t& request);
// The number of samples of a samples payload of `length` bytes; false when it is no
// whole number of samples or more than one frame.
bool SamplesInPayload(uint32_t length, uint32_t& count);

// The order a conversion reader sends its records in: hello, probe, tags, any number of
// samples, end; a failure may come at any point after the hello and ends the stream.
class ConversionOrder {
public:
    bool Accept(RecordType type);
    bool Finished() const { return m_stage == Stage::kDone; }

private:
    enum class Stage { kHello, kProbe, kTags, kSamples, kDone };
    Stage m_stage = Stage::kHello;
};

} // namespace reader
