// A book's chapters as the reader sends them: read from either form, on the timeline of
// the decoded audio, and mended (never refused) when the list is damaged.
#include "reader/mp4/memory_stream.h"
#include "reader/chapter_mending.h"
#include "reader/decode_track.h"
#include "reader/probe.h"
#include "protocol/utf8_text.h"

#include "book_fixture.h"
#include "file_bytes.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using reader::Chapter;
using reader::ProbeRecord;

std::span<const uint8_t> AsBytes(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::vector<uint64_t> Starts(const ProbeRecord& probe)
{
    std::vector<uint64_t> starts;
    for (const Chapter& c : probe.chapters)
        starts.push_back(c.start);
    return starts;
}

std::vector<std::string> Titles(const ProbeRecord& probe)
{
    std::vector<std::string> titles;
    for (const Chapter& c : probe.chapters)
        titles.push_back(c.title);
    return titles;
}

// Rounds down: 3001 ms at 22050 is 66172.05 and gives 66172. MendChapters goes to the nearer
// frame, so the two agree only while the fraction is under half, as it is for the times used here.
uint64_t Frame(int ms, int rate)
{
    return static_cast<uint64_t>(ms) * rate / 1000;
}

// One temporary folder serves the whole suite, so each test has to give its books names that no
// other test uses.
class BookChapters : public testing::Test {
protected:
    static void SetUpTestSuite() { s_dir = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }

    // Returns the file's bytes, or an empty string when the book could not be made; the tests
    // assert on that before they look for boxes.
    static std::string Book(const std::string& name, const BookFixture& book)
    {
        const std::string path = MakeBookMp4(*s_dir / name, book);
        return path.empty() ? std::string() : ReadWholeFile(path);
    }

    static std::unique_ptr<TempDir> s_dir;
};
std::unique_ptr<TempDir> BookChapters::s_dir;

// At 44100 frames a second these start at 0, 44100, 44541 and 110250: the third comes 441 frames
// after the second, less than half an AAC frame of 1024.
const std::vector<BookChapter> kScripts = {
    {0, "Вступление"}, {1000, "第一章　始まり"}, {1010, "🎧 short"}, {2500, "Last"}};

TEST_F(BookChapters, EitherFormGivesTheChaptersWithTitlesInAnyScript)
{
    BookFixture fixture;
    fixture.chapters = kScripts;
    const std::string book = Book("scripts.m4b", fixture);
    ASSERT_FALSE(book.empty());
    const struct {
        const char* name;
        // A box named "free" is skipped by readers, while sizes and offsets stay as they were.
        // Without tref nothing links the audio to its chapter track; without chpl there is no Nero
        // list.
        const char* dropped; // the box renamed away, or none
    } cases[] = {
        {"both forms", nullptr},
        {"only the Nero list", "tref"},
        {"only the chapter track", "chpl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = book;
        if (c.dropped) {
            ASSERT_TRUE(RenameBox(bytes, c.dropped, "free"));
        }
        const ProbeRecord probe = ProbeMp4Bytes(AsBytes(bytes));
        // The 10 ms chapter is shorter than one AAC frame and keeps its own start.
        EXPECT_EQ(Starts(probe), (std::vector<uint64_t>{0, 44100, 44541, 110250}));
        EXPECT_EQ(Titles(probe), (std::vector<std::string>{"Вступление", "第一章　始まり", "🎧 short", "Last"}));
        EXPECT_EQ(probe.chapterWarnings, 0);
    }
    std::string plain = book;
    ASSERT_TRUE(RenameBox(plain, "tref", "free"));
    ASSERT_TRUE(RenameBox(plain, "chpl", "free"));
    const ProbeRecord none = ProbeMp4Bytes(AsBytes(plain));
    EXPECT_TRUE(none.chapters.empty());
    EXPECT_EQ(none.chapterWarnings, 0);
}

// A part of a book leaves the chapters out: its probe reads no chapter list and has the
// same audio figures as the whole book's.
TEST_F(BookChapters, APartsProbeLeavesTheChaptersOut)
{
    BookFixture fixture;
    fixture.chapters = kScripts;
    const std::string book = Book("part.m4b", fixture);
    ASSERT_FALSE(book.empty());
    // The file reads through the callbacks and they through the stream, so they are declared in
    // this order: destruction runs backwards and closes the file first.
    mp4::MemoryStream stream{AsBytes(book)};
    mp4ff_callback_t callbacks = stream.Callbacks();
    std::unique_ptr<mp4ff_t, decltype(&mp4ff_close)> file(mp4ff_open_read(&callbacks), &mp4ff_close);
    ASSERT_TRUE(file);
    const ProbeRecord whole = ProbeMp4(file.get());
    const ProbeRecord part = ProbeMp4(file.get(), false);
    ASSERT_EQ(whole.chapters.size(), kScripts.size());
    EXPECT_TRUE(part.chapters.empty());
    EXPECT_EQ(part.chapterWarnings, 0);
    EXPECT_EQ(part.sampleRate, whole.sampleRate);
    EXPECT_EQ(part.channels, whole.channels);
    EXPECT_EQ(part.totalSamples, whole.totalSamples);
}

TEST_F(BookChapters, StartsAreFramesAtTheDecodedRate)
{
    const struct {
        const char* name;
        int rate;
        int channels;
        int decodedRate;
    } cases[] = {
        {"48 kHz", 48000, 1, 48000},
        {"44.1 kHz stereo", 44100, 2, 44100},
        {"22.05 kHz", 22050, 1, 22050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BookFixture fixture;
        fixture.rate = c.rate;
        fixture.channels = c.channels;
        fixture.chapters = {{0, "a"}, {1500, "b"}, {3001, "c"}};
        const std::string book = Book("rate" + std::to_string(c.rate) + "-" + std::to_string(c.channels) + ".m4b", fixture);
        ASSERT_FALSE(book.empty());
        const ProbeRecord probe = ProbeMp4Bytes(AsBytes(book));
        ASSERT_EQ(probe.sampleRate, static_cast<uint32_t>(c.decodedRate));
        EXPECT_EQ(Starts(probe), (std::vector<uint64_t>{0, Frame(1500, c.decodedRate), Frame(3001, c.decodedRate)}));
    }
}

// The first frame whose level passes half of the tone's, in the audio as it is converted.
int64_t Onset(const std::string& bytes, const ProbeRecord& probe)
{
    mp4::MemoryStream stream{AsBytes(bytes)};
    mp4ff_callback_t callbacks = stream.Callbacks();
    std::unique_ptr<mp4ff_t, decltype(&mp4ff_close)> file(mp4ff_open_read(&callbacks), &mp4ff_close);
    // Counts on from one block to the next, so the onset is a position in the whole converted
    // audio; -1 stays when nothing is loud enough.
    int64_t frame = 0;
    int64_t onset = -1;
    const SampleSink sink = [&](const int32_t* samples, uint32_t count) {
        for (uint32_t i = 0; i < count && onset < 0; ++i, ++frame) {
            // 2147483648 is full scale for 32-bit samples, so the limit is 0.2 of it, while the
            // tone is made with a peak of 0.5. The sample becomes a double first because the
            // absolute value of the smallest int32_t does not fit one.
            if (std::abs(static_cast<double>(samples[i])) > 0.2 * 2147483648.0)
                onset = frame;
        }
        return onset < 0;
    };
    DecodeTrack(file.get(), {probe.sampleRate, probe.channels}, sink);
    return onset;
}

TEST_F(BookChapters, AChapterStartsWhereItsSoundStartsInTheConvertedAudio)
{
    for (const int rate : {44100, 22050}) {
        SCOPED_TRACE(rate);
        BookFixture fixture;
        fixture.rate = rate;
        fixture.seconds = 3;
        // Silence up to 1.25 s, then a 1000 Hz sine at half of full scale, matching the chapter at
        // 1250 ms. The commas are escaped because ffmpeg would take them for the border between
        // two filters.
        fixture.sound = "aevalsrc=if(gte(t\\,1.25)\\,0.5*sin(1000*2*PI*t)\\,0):s=" + std::to_string(rate) + ":d=3";
        fixture.chapters = {{0, "Silence"}, {1250, "Tone"}};
        const std::string book = Book("onset" + std::to_string(rate) + ".m4b", fixture);
        ASSERT_FALSE(book.empty());
        const ProbeRecord probe = ProbeMp4Bytes(AsBytes(book));
        ASSERT_EQ(probe.chapters.size(), 2u);
        // Measured on decoded samples, apart from the probe's arithmetic: a start that forgot 1024
        // dropped frames would miss by far more than the 16 allowed.
        const int64_t onset = Onset(book, probe);
        // A tone reaches half its level within a few samples of its start.
        EXPECT_NEAR(static_cast<double>(onset), static_cast<double>(probe.chapters[1].start), 16.0);
    }
}

// Overwrites `width` bytes at `offset` into the payload of the nth box of a type.
void Patch(std::string& file, const char* type, int nth, size_t offset, uint64_t value, int width)
{
    // ASSERT_TRUE in a helper leaves only the helper: the failure is recorded and the calling test
    // runs on.
    ASSERT_TRUE(PatchBox(file, type, nth, offset, value, width)) << type;
}

// The offset of the nth entry's time in ffmpeg's chpl payload (version 1, one-byte
// count): version and flags, four zero bytes, the count, then time, length and title.
size_t NeroTime(const std::string& file, int entry)
{
    // 4 bytes of version and flags, 4 zero bytes and 1 of count make 9.
    size_t offset = 9;
    const size_t payload = BoxPayload(file, "chpl");
    // An entry is 8 bytes of time, 1 of length and the title. With "One" and "Two" first, the
    // times lie at 9, 21 and 33. The cast keeps a length above 127 from turning negative.
    for (int i = 0; i < entry; ++i)
        offset += 8 + 1 + static_cast<uint8_t>(file[payload + offset + 8]);
    return offset;
}

TEST_F(BookChapters, DamagedListsAreMendedWithAWarningNeverRefused)
{
    BookFixture fixture;
    fixture.chapters = {{0, "One"}, {1000, "Two"}, {2500, "Three"}};
    const std::string book = Book("mend.m4b", fixture);
    ASSERT_FALSE(book.empty());
    const uint64_t two = Frame(1000, 44100);
    const uint64_t three = Frame(2500, 44100);
    const struct {
        const char* name;
        const char* dropped;
        void (*bend)(std::string&);
        std::vector<uint64_t> starts;
        uint8_t warnings;
    } cases[] = {
        {"a Nero count larger than its box", "tref",
         [](std::string& f) { Patch(f, "chpl", 0, 8, 200, 1); }, {0, two, three}, reader::kChaptersDamaged},
        {"Nero entries out of order", "tref",
         [](std::string& f) {
             // Nero times count 100 ns, so 10'000'000 is one second. This gives the second entry
             // 2.5 s and the third 1 s, and sorting has to bring the starts back to the expected
             // order.
             Patch(f, "chpl", 0, NeroTime(f, 1), 25'000'000, 8);
             Patch(f, "chpl", 0, NeroTime(f, 2), 10'000'000, 8);
         },
         {0, two, three}, reader::kChaptersUnsorted},
        {"two Nero entries at one time", "tref",
         [](std::string& f) { Patch(f, "chpl", 0, NeroTime(f, 2), 10'000'000, 8); }, {0, two},
         reader::kChaptersUnsorted},
        {"a Nero entry past the end", "tref",
         [](std::string& f) { Patch(f, "chpl", 0, NeroTime(f, 2), 900'000'000, 8); }, {0, two},
         reader::kChaptersPastEnd},
        {"a Nero entry in the last access unit, past the audio it holds", "tref",
         [](std::string& f) { Patch(f, "chpl", 0, NeroTime(f, 2), 40'100'000, 8); }, {0, two},
         reader::kChaptersPastEnd},
        {"a chapter track whose stsz claims more samples", "chpl",
         [](std::string& f) { Patch(f, "stsz", 1, 8, 5000, 4); }, {0, two, three}, reader::kChaptersDamaged},
        {"a chapter track whose stts times fewer samples", "chpl",
         [](std::string& f) { Patch(f, "stts", 1, 16, 1, 4); }, {0, two}, reader::kChaptersDamaged},
        {"a damaged chapter track beside a sound Nero list", nullptr,
         [](std::string& f) { Patch(f, "stsz", 1, 8, 5000, 4); }, {0, two, three}, 0},
        {"a sound chapter track beside a damaged Nero list", nullptr,
         [](std::string& f) { Patch(f, "chpl", 0, 8, 200, 1); }, {0, two, three}, 0},
        {"both damaged: the chapter track's remains, not the Nero list's", nullptr,
         [](std::string& f) {
             // After 4 bytes of version and flags, 4 of entry count and 8 for the first run, byte
             // 16 of stts is the second run's sample count. With 1 there the third chapter has no
             // time. Box number 1 is the second in the file, which here belongs to the chapter
             // track.
             Patch(f, "stts", 1, 16, 1, 4);
             // Byte 8 is the count, which now claims 200 entries where three are held. The Nero
             // list would still yield three starts, so the expected two show that the chapter
             // track was used.
             Patch(f, "chpl", 0, 8, 200, 1);
         },
         {0, two}, reader::kChaptersDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = book;
        if (c.dropped) {
            ASSERT_TRUE(RenameBox(bytes, c.dropped, "free"));
        }
        c.bend(bytes);
        const ProbeRecord probe = ProbeMp4Bytes(AsBytes(bytes));
        ASSERT_EQ(probe.outcome, reader::ProbeOutcome::kReadable);
        EXPECT_EQ(Starts(probe), c.starts);
        EXPECT_EQ(probe.chapterWarnings, c.warnings);
        EXPECT_EQ(probe.chapters.front().title, "One");
        // What the reader sends, the program takes.
        ProbeRecord taken;
        // The encoded record begins with a header that DecodeProbe does not take, so it is cut off
        // first.
        const std::vector<uint8_t> record = reader::EncodeProbe(probe);
        EXPECT_TRUE(reader::DecodeProbe(std::span<const uint8_t>(record).subspan(reader::kHeaderBytes), taken));
    }
}

TEST_F(BookChapters, AUtf16TitleInTheChapterTrackIsDecoded)
{
    BookFixture fixture;
    fixture.chapters = {{0, "abcdef"}, {1000, "Two"}};
    std::string bytes = Book("utf16.m4b", fixture);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(RenameBox(bytes, "chpl", "free"));
    // A text sample is a two-byte big-endian length and then the text. The literal is split
    // because "\x06abcdef" would be read as one long hex escape.
    const size_t at = bytes.find(std::string("\0\x06" "abcdef", 8));
    ASSERT_NE(at, std::string::npos);
    // Six bytes replace six, a byte-order mark and two UTF-16 units, so the length before them and
    // the sample sizes stay right.
    bytes.replace(at + 2, 6, std::string("\xFF\xFE\x16\x04\x3E\x04", 6)); // little-endian "Жо"
    EXPECT_EQ(Titles(ProbeMp4Bytes(AsBytes(bytes))), (std::vector<std::string>{"Жо", "Two"}));
}

TEST(ChapterMending, ListsAreSortedCutAndPlacedOnTheKeptTimeline)
{
    const auto list = [](std::vector<mp4::ChapterEntry> entries, bool damaged = false, bool truncated = false) {
        mp4::ChapterList l;
        l.present = true;
        l.timeScale = 1000;
        l.entries = std::move(entries);
        l.damaged = damaged;
        l.truncated = truncated;
        return l;
    };
    // 44.1 kHz, a track time scale of 44100, the presentation starting 2112 into the
    // media, the conversion keeping from 1024 on: every start lies 1088 frames later.
    const reader::ChapterTimeline shifted{44100, 44100, 2112, 1024, 441000};
    // With no edit offset the 1024 dropped units come off each start: 1000 ms gives 44100 - 1024 =
    // 43076, and 0 is held at 0 instead of going negative.
    const reader::ChapterTimeline plain{44100, 44100, 0, 1024, 441000};
    // The last field of a timeline is the length, 441000 frames. On the plain one 10023 ms falls
    // at 440990 and stays, while 10024 ms falls at 441034 and is cut. Offsets are in the track's
    // time scale: 1024 at 48000 is 940.8 frames at 44100, rounded to 941. For equal starts the
    // entry listed first wins, so "b" stays and "c" goes.
    const struct {
        const char* name;
        mp4::ChapterList list;
        reader::ChapterTimeline timeline;
        std::vector<uint64_t> starts;
        std::vector<std::string> titles;
        uint8_t warnings;
    } cases[] = {
        {"an edit list that starts later than the first kept frame", list({{0, "a"}, {1000, "b"}}), shifted,
         {1088, 45188}, {"a", "b"}, 0},
        {"SBR: a track at the core rate, decoded at twice it", list({{0, "a"}, {1000, "b"}}),
         {44100, 22050, 1024, 1024, 441000}, {0, 44100}, {"a", "b"}, 0},
        {"no edit list: the start is the first kept frame", list({{0, "a"}, {1000, "b"}}), plain,
         {0, 44100 - 1024}, {"a", "b"}, 0},
        {"duplicates keep the first of them", list({{1000, "b"}, {0, "a"}, {1000, "c"}}), plain,
         {0, 44100 - 1024}, {"a", "b"}, reader::kChaptersUnsorted},
        {"a list cut at its limit", list({{0, "a"}}, false, true), plain, {0}, {"a"}, reader::kChaptersTooMany},
        {"starts at and past the end", list({{0, "a"}, {10'023, "b"}, {10'024, "c"}, {99'999, "d"}}), plain,
         {0, 10'023 * 441 / 10 - 1024}, {"a", "b"}, reader::kChaptersPastEnd},
        {"a damaged list keeps what it held", list({{0, "a"}}, true), plain, {0}, {"a"}, reader::kChaptersDamaged},
        {"a start between two frames goes to the nearer one", list({{0, "a"}, {7, "b"}}),
         {44100, 44100, 0, 0, 441000}, {0, 309}, {"a", "b"}, 0},
        {"so does the shift to the first kept frame, in the track's own time scale", list({{0, "a"}, {1000, "b"}}),
         {44100, 48000, 0, 1024, 441000}, {0, 44100 - 941}, {"a", "b"}, 0},
        {"no time scale", [&] {
             // A time scale of 0 gives the entries no place in time, so even the one at 0 is
             // dropped.
             mp4::ChapterList l = list({{0, "a"}}, true);
             l.timeScale = 0;
             return l;
         }(), plain, {}, {}, reader::kChaptersDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeRecord probe;
        reader::MendChapters(c.list, c.timeline, probe);
        EXPECT_EQ(Starts(probe), c.starts);
        EXPECT_EQ(Titles(probe), c.titles);
        EXPECT_EQ(probe.chapterWarnings, c.warnings);
    }
}

TEST(ChapterMending, TitlesBecomeValidUtf8WithinTheirBound)
{
    const struct {
        const char* name;
        // Literals with a NUL inside are given with their length. Each byte that fits no UTF-8
        // sequence becomes one U+FFFD, so two stray bytes give two.
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8 as it is", "Глава 1 — 始まり 🎧", "Глава 1 — 始まり 🎧"},
        {"a byte that is no UTF-8", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"a sequence cut short", "a\xE3\x81", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"padding after a NUL", std::string("Title\0\0\0", 8), "Title"},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBFTitle", "Title"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\x04\x13\x00!", 6), "Г!"},
        {"UTF-16 little-endian with a pair", std::string("\xFF\xFE\x3C\xD8\xA7\xDF", 6), "🎧"},
        {"UTF-16 with a lone surrogate", std::string("\xFE\xFF\xD8\x3C\x00" "a", 6), "\xEF\xBF\xBD" "a"},
        {"UTF-16 of an odd length", std::string("\xFE\xFF\x00" "a\x00", 5), "a"},
        {"longer than the bound, cut between characters", std::string(1023, 'a') + "Ж", std::string(1023, 'a')},
        {"UTF-16 longer than the bound", "\xFE\xFF" + [] {
             std::string s;
             // 600 times two UTF-8 bytes make 1200, over the bound; the 512 expected below make
             // exactly 1024. In the case before, 1023 plus two bytes would make 1025, so the last
             // character goes whole.
             for (int i = 0; i < 600; ++i)
                 s += std::string("\x04\x16", 2);
             return s;
         }(), [] {
             std::string s;
             for (int i = 0; i < 512; ++i)
                 s += "Ж";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = reader::MendedText(c.bytes, reader::kLargestChapterTitle);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(reader::ValidUtf8(AsBytes(text)));
    }
}

} // namespace
