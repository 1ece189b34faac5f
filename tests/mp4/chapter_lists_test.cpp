// The two chapter forms as the MP4 reader takes them apart: the Nero list in its layouts,
// and the chapter track of ffmpeg's books, sound and bent, read within their bounds.
#include "reader/mp4/memory_stream.h"
#include "reader/mp4/mp4ff_chapters.h"
#include "reader/mp4/nero_chapters.h"

#include "book_fixture.h"
#include "file_bytes.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// At most 100 entries, and at most 16 bytes for each title. The bound counts bytes, not
// characters: "Вступ" takes 10 in UTF-8 and "第二章" takes 9, so both pass uncut.
constexpr mp4::ChapterLimits kLimits{100, 16};

// Appends the low `width` bytes of the value, highest byte first, as MP4 stores its numbers.
// Put(out, 300, 4) appends 00 00 01 2C.
void Put(Bytes& out, uint64_t value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

struct NeroEntry {
    // In units of 100 nanoseconds, 10,000,000 to the second: 15'000'000 is 1.5 seconds.
    uint64_t time;
    std::string title;
};

// A chpl payload: version 0 with a one-byte count, version 1 as ffmpeg writes it (four
// zero bytes, a one-byte count) or with a 32-bit count after one reserved byte.
enum class Layout { kVersion0, kVersion1Byte, kVersion1Word };

// The count is written as given and never compared with the entries, so a case can claim more than
// the payload holds. The one-byte layouts keep only its low eight bits, so a count above 255 needs
// kVersion1Word. A title's length is one byte too, which limits the titles used here to 255 bytes.
Bytes Chpl(Layout layout, uint32_t count, const std::vector<NeroEntry>& entries)
{
    Bytes out{static_cast<uint8_t>(layout == Layout::kVersion0 ? 0 : 1), 0, 0, 0};
    if (layout == Layout::kVersion1Byte)
        Put(out, 0, 4);
    if (layout == Layout::kVersion1Word) {
        out.push_back(0);
        Put(out, count, 4);
    } else {
        out.push_back(static_cast<uint8_t>(count));
    }
    for (const NeroEntry& e : entries) {
        Put(out, e.time, 8);
        out.push_back(static_cast<uint8_t>(e.title.size()));
        out.insert(out.end(), e.title.begin(), e.title.end());
    }
    return out;
}

// Entries one second apart, titled c0, c1 and so on, for lists longer than the limit.
std::vector<NeroEntry> Numbered(uint32_t count)
{
    std::vector<NeroEntry> entries;
    for (uint32_t i = 0; i < count; ++i)
        entries.push_back({uint64_t(i) * 10'000'000, "c" + std::to_string(i)});
    return entries;
}

TEST(ChapterLists, NeroListsAreReadInEveryLayoutAndCutToWhatTheyHold)
{
    const std::vector<NeroEntry> two = {{0, "Вступ"}, {15'000'000, "第二章"}};
    const std::string longTitle(40, 'x');
    const struct {
        const char* name;
        Bytes chpl;
        size_t entries;
        // Set when the payload ends before what its count or a title length promises; the whole
        // entries before that point are kept.
        bool damaged;
        // Set when a sound list is longer than kLimits allows, as with 300 entries cut to 100. The
        // list that claims 50000 but holds two is damaged, not truncated.
        bool truncated;
    } cases[] = {
        {"version 0", Chpl(Layout::kVersion0, 2, two), 2, false, false},
        {"version 1 as ffmpeg writes it", Chpl(Layout::kVersion1Byte, 2, two), 2, false, false},
        {"version 1 with a 32-bit count", Chpl(Layout::kVersion1Word, 300, Numbered(300)), 100, false, true},
        {"a count larger than the box", Chpl(Layout::kVersion1Byte, 200, two), 2, true, false},
        {"a title longer than the box", [&] {
             // Without its last byte the second title has 8 of the 9 bytes its length names, so
             // only the first entry is whole.
             Bytes b = Chpl(Layout::kVersion0, 2, two);
             b.resize(b.size() - 1);
             return b;
         }(), 1, true, false},
        {"tens of thousands claimed in a few bytes", Chpl(Layout::kVersion1Word, 50000, two), 2, true, false},
        {"a box cut before its count", Bytes{1, 0, 0, 0, 0}, 0, true, false},
        {"no entries", Chpl(Layout::kVersion0, 0, {}), 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const mp4::ChapterList list = mp4::ReadNeroChapters(c.chpl, kLimits);
        // Even a list without entries, or one cut before its count, is present: the flag tells
        // that there was a list, not that it was usable.
        EXPECT_TRUE(list.present);
        EXPECT_EQ(list.timeScale, 10'000'000u);
        EXPECT_EQ(list.entries.size(), c.entries);
        EXPECT_EQ(list.damaged, c.damaged);
        EXPECT_EQ(list.truncated, c.truncated);
    }
    // The first title has 40 bytes and 16 are kept. The reader must still step over the other 24,
    // or it would take title bytes for the time of the second entry.
    const mp4::ChapterList list = mp4::ReadNeroChapters(Chpl(Layout::kVersion0, 2, {{7, longTitle}, {9, "b"}}), kLimits);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].title, longTitle.substr(0, kLimits.titleBytes)) << "a title is cut to its bound";
    EXPECT_EQ(list.entries[1].time, 9u) << "the entry after a cut title is read where it lies";
}

// The moov of an ffmpeg book, read with the reader's own open.
struct OpenedBook {
    // The order of the members matters: they are destroyed from last to first, so the file is
    // closed while the callbacks, the stream and the bytes it reads through still exist.
    std::string bytes;
    mp4::MemoryStream stream;
    mp4ff_callback_t callbacks{};
    std::unique_ptr<mp4ff_t, decltype(&mp4ff_close)> file{nullptr, &mp4ff_close};

    explicit OpenedBook(std::string content) : bytes(std::move(content))
    {
        // The stream views this object's own bytes and the reader is opened on this object's
        // callbacks, so the object has to stay where it was built while the file is open.
        stream.bytes = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        callbacks = stream.Callbacks();
        file.reset(mp4ff_open_read(&callbacks));
    }
};

// The book is made once for the suite and kept in memory. Each test bends or opens a copy of it,
// so s_book must stay unchanged for the tests that follow.
class ChapterTrack : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        BookFixture book;
        book.chapters = {{0, "Один"}, {1000, "abcd"}, {2500, "Три"}};
        s_book = ReadWholeFile(MakeBookMp4(*s_dir / "book.m4b", book));
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // The chapter track of the book with `bend` applied to its bytes.
    static mp4::ChapterList Bent(void (*bend)(std::string&))
    {
        // Taking a plain function pointer means that the lambdas passed as `bend` can't capture. A
        // book that no longer opens fails the expectation below and gives an empty list, so no
        // null handle reaches TrackChapters.
        std::string bytes = s_book;
        bend(bytes);
        OpenedBook book(bytes);
        EXPECT_TRUE(book.file);
        return book.file ? mp4::TrackChapters(book.file.get(), 0, kLimits) : mp4::ChapterList{};
    }

    static std::unique_ptr<TempDir> s_dir;
    static std::string s_book;
};
std::unique_ptr<TempDir> ChapterTrack::s_dir;
std::string ChapterTrack::s_book;

// Overwrites four bytes at `offset` into the payload of the nth box of a type.
void Patch32(std::string& file, const char* type, int nth, size_t offset, uint32_t value)
{
    // The nth box counts from 0, so 1 means the chapter track's table. A failed assertion leaves
    // only this helper: the test is marked as failed but goes on.
    ASSERT_TRUE(PatchBox(file, type, nth, offset, value, 4)) << type;
}

TEST_F(ChapterTrack, SamplesAreTimedByTheTrackAndCutToWhatItHolds)
{
    ASSERT_FALSE(s_book.empty());
    // ffmpeg's chapter track is the second trak: its stsz and stts are the second of each.
    // stsz: version and flags, constant size, count, sizes; stts: version and flags,
    // count, then (samples, duration) pairs: (1, 1000) and (2, 1500) here.
    const struct {
        const char* name;
        // The offsets follow from those layouts. In stsz the count is at 8, after the flags and
        // the constant size. In stts the entry count is at 4, the first pair at 8 and the second
        // at 16, so writing 1 there times two samples instead of three. In stco the first chunk
        // offset is at 8, after the flags and the count.
        void (*bend)(std::string&);
        // Each start is the sum of the durations before it: 0, then 1000, then 1000 + 1500 = 2500.
        std::vector<uint64_t> times;
        bool damaged;
    } cases[] = {
        {"as written", [](std::string&) {}, {0, 1000, 2500}, false},
        {"stsz claims more samples than it holds", [](std::string& f) { Patch32(f, "stsz", 1, 8, 1000); }, {0, 1000, 2500}, true},
        {"stsz claims millions", [](std::string& f) { Patch32(f, "stsz", 1, 8, 0x7FFFFFFF); }, {0, 1000, 2500}, true},
        {"stts claims more entries than it holds", [](std::string& f) { Patch32(f, "stts", 1, 4, 90000); }, {0, 1000, 2500}, true},
        {"stts times fewer samples than stsz holds", [](std::string& f) { Patch32(f, "stts", 1, 16, 1); }, {0, 1000}, true},
        {"a sample past the end of the file", [](std::string& f) { Patch32(f, "stco", 1, 8, 0x7FFFFFF0); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const mp4::ChapterList list = Bent(c.bend);
        EXPECT_TRUE(list.present);
        EXPECT_EQ(list.timeScale, 1000u);
        EXPECT_EQ(list.damaged, c.damaged);
        std::vector<uint64_t> times;
        for (const mp4::ChapterEntry& e : list.entries)
            times.push_back(e.time);
        EXPECT_EQ(times, c.times);
    }
    OpenedBook book(s_book);
    const mp4::ChapterList list = mp4::TrackChapters(book.file.get(), 0, kLimits);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].title, "Один");
    EXPECT_EQ(list.entries[1].title, "abcd");
}

TEST_F(ChapterTrack, ATitleThatClaimsMoreThanItsSampleIsShortened)
{
    std::string bytes = s_book;
    // The sample is a two-byte length and then the text. The literal is split because \x04abcd
    // would be read as one long hex escape, and its size is passed because it starts with a zero
    // byte.
    const size_t at = bytes.find(std::string("\0\x04" "abcd", 6));
    ASSERT_NE(at, std::string::npos);
    // The length now claims 127 bytes instead of 4. The title may run on past "abcd" within its
    // sample, so the checks below compare only its start and its bound.
    bytes[at + 1] = '\x7F';
    OpenedBook book(bytes);
    const mp4::ChapterList list = mp4::TrackChapters(book.file.get(), 0, kLimits);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_TRUE(list.damaged);
    EXPECT_EQ(list.entries[1].title.substr(0, 4), "abcd") << "what the sample holds stays";
    EXPECT_LE(list.entries[1].title.size(), kLimits.titleBytes);
}

TEST_F(ChapterTrack, AReferenceToNoUsableTrackIsADamagedList)
{
    const struct {
        const char* name;
        void (*bend)(std::string&);
        // Also the expected `damaged`: without a reference there is no list and nothing to
        // complain of, while a reference that leads nowhere is a list that is present and damaged.
        bool present;
    } cases[] = {
        {"no tref", [](std::string& f) { RenameBox(f, "tref", "free"); }, false},
        {"a tref naming a track that is not there", [](std::string& f) { Patch32(f, "chap", 0, 0, 77); }, true},
        {"a chapter track whose stsc is missing", [](std::string& f) { RenameBox(f, "stsc", "free", 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const mp4::ChapterList list = Bent(c.bend);
        EXPECT_EQ(list.present, c.present);
        EXPECT_EQ(list.damaged, c.present);
        EXPECT_TRUE(list.entries.empty());
        std::string bytes = s_book;
        c.bend(bytes);
        // Both temporary books live until the end of the full expression, so their handles are
        // still open while the counts are taken.
        EXPECT_EQ(mp4ff_num_samples(OpenedBook(bytes).file.get(), 0), mp4ff_num_samples(OpenedBook(s_book).file.get(), 0))
            << "the audio track is read as before";
    }
}

} // namespace
