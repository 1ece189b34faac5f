// A book's chapters as an MP3's tag marks them: the times on the MP3's own timeline, the
// frames as TagLib and ffprobe read them back, and the tag of one chapter made a file.
#include "engine/chapter_marks.h"
#include "engine/id3_tags.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

#include <string>
#include <vector>

namespace {

// Turns chapters into millisecond marks and marks into tag frames, and compares both with tables
// of expected values. Where a finished file matters, a rendered tag is put in front of a bare MP3
// that ffmpeg encodes, and the result is read back with TagLib, in one test with ffprobe too, so
// the renderer is judged by other readers than itself. Those tests need both command-line tools at
// hand. The tests of the tag's size and of a single chapter's tags work in memory alone.
struct ExpectedMark {
    uint32_t startMs, endMs;
    const char* title;
};

// A failed size check leaves just this helper, so the caller goes on to its next case; the name in
// each message tells which case failed.
void ExpectMarks(const std::vector<ChapterMark>& marks, const std::vector<ExpectedMark>& expected, const char* name)
{
    // The sizes must agree first, since the loop indexes both lists with one counter.
    ASSERT_EQ(marks.size(), expected.size()) << name;
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].startMs, expected[i].startMs) << name << ", chapter " << i + 1;
        EXPECT_EQ(marks[i].endMs, expected[i].endMs) << name << ", chapter " << i + 1;
        EXPECT_EQ(marks[i].title, expected[i].title) << name << ", chapter " << i + 1;
    }
}

// Each start is rescaled to the output rate and then turned into milliseconds; each end is the
// next chapter's start, or the MP3's end for the last one. Frame 112000 at 48 kHz becomes frame
// 102900 at 44.1 kHz, which is 2333 ms. A start past the end is pulled back to it: 480000 frames
// are 10 s, but the MP3 has 5 s, so that mark is 5000 to 5000. Thirty hours at 192 kHz are
// 20736000000 frames, too many for 32 bits, while their 108000000 ms still fit.
TEST(ChapterMarks, TimesAreThoseOfTheMp3AndTheLastChapterEndsWithIt)
{
    const struct {
        const char* name;
        std::vector<reader::Chapter> chapters;
        uint32_t sourceRate, outputRate;
        uint64_t outputFrames;
        std::vector<ExpectedMark> marks;
    } cases[] = {
        {"same rate, untitled ones named by their number",
         {{0, "Intro"}, {44100, ""}, {132300, "Three"}}, 44100, 44100, 441000,
         {{0, 1000, "Intro"}, {1000, 3000, "Chapter 2"}, {3000, 10000, "Three"}}},
        {"48 kHz written at 44.1 kHz: the start frame at the new rate, rounded",
         {{0, "a"}, {48000 * 7 / 3, "b"}, {1200001, "c"}}, 48000, 44100, 44100 * 30,
         {{0, 2333, "a"}, {2333, 25000, "b"}, {25000, 30000, "c"}}},
        {"a first chapter after the start keeps its time",
         {{24000, "late"}}, 24000, 24000, 24000 * 5, {{1000, 5000, "late"}}},
        {"a start the shorter MP3 does not reach ends up at its end",
         {{0, "a"}, {480000, "b"}}, 48000, 48000, 240000, {{0, 5000, "a"}, {5000, 5000, "b"}}},
        {"a day and a half of sound, past 32 bits of frames at 192 kHz",
         {{0, "a"}, {uint64_t{192000} * 3600 * 30, "b"}}, 192000, 48000, uint64_t{48000} * 3600 * 36,
         {{0, 108000000, "a"}, {108000000, 129600000, "b"}}},
        {"no chapters", {}, 44100, 44100, 44100, {}},
        {"times between two milliseconds go to the nearer one",
         {{0, "a"}, {29400, "b"}}, 44100, 44100, 44099, {{0, 667, "a"}, {667, 1000, "b"}}},
    };
    for (const auto& c : cases)
        ExpectMarks(ChapterMarks(c.chapters, c.sourceRate, c.outputRate, c.outputFrames), c.marks, c.name);
}

// An MP3 without any tag of its own, of `seconds` of sound.
std::string MakeBareMp3(const std::string& path, int seconds)
{
    const CommandResult r = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=440:d=" + std::to_string(seconds) +
                                       " -c:a libmp3lame -b:a 64k -id3v2_version 0 -write_id3v1 0 " + ShellQuote(path));
    // A failed encode is reported as an empty path, which the caller also takes as "not made yet".
    return r.status == 0 ? path : std::string();
}

// Joins the tag and the bare sound into one file. The path is the same for each call with one
// directory, so a second call there overwrites the first file.
std::string TaggedMp3(const TempDir& dir, const std::vector<uint8_t>& tag)
{
    // The bare MP3 is encoded once and shared by later calls; its directory is static as well, so
    // that the file outlives the test that first asked for it. After a failed encode the string
    // stays empty and the next call tries again.
    static std::string bare;
    static TempDir bareDir;
    if (bare.empty())
        bare = MakeBareMp3(bareDir / "bare.mp3", 12);
    const std::string path = dir / "tagged.mp3";
    // An ID3v2 tag belongs at the very start of the file, before the first audio frame.
    WriteWholeFile(path, std::string(tag.begin(), tag.end()) + ReadWholeFile(bare));
    return path;
}

// ffprobe's chapters: "start_time end_time title" per line, times in seconds.
std::string ProbedChapters(const std::string& path)
{
    return RunCommand("ffprobe -v error -show_chapters -of csv=p=0 -show_entries chapter=start_time,end_time:chapter_tags=title " +
                      ShellQuote(path))
        .out;
}

// The chapter frames of the tag in an MP3 as TagLib reads them: "start end title" each.
std::vector<std::string> TagLibChapters(const std::string& path)
{
    // Failures come back as a one-element list with a message, so a caller's comparison with the
    // expected chapters fails and prints the reason.
    TagLib::MPEG::File file(path.c_str());
    if (!file.isValid() || !file.hasID3v2Tag())
        return {"no tag"};
    const TagLib::ID3v2::FrameList& tocs = file.ID3v2Tag()->frameList("CTOC");
    // Exactly one table of contents is accepted; the cast gives null if TagLib did not read the
    // frame as one.
    const auto* toc = tocs.size() == 1 ? dynamic_cast<const TagLib::ID3v2::TableOfContentsFrame*>(tocs.front()) : nullptr;
    if (!toc || !toc->isTopLevel() || !toc->isOrdered())
        return {"no top-level ordered table of contents"};
    std::vector<std::string> chapters;
    // The chapters are reached through the ids the table lists, not by walking the chapter frames.
    // The result is therefore in the table's order, and an id without its frame is noticed.
    for (const TagLib::ByteVector& id : toc->childElements()) {
        const auto* chap = TagLib::ID3v2::ChapterFrame::findByElementID(file.ID3v2Tag(), id);
        if (!chap)
            return {"no chapter " + std::string(id.data(), id.size())};
        // The title is a text frame nested in the chapter frame, apart from the tag's own TIT2,
        // which names the whole book.
        const TagLib::ID3v2::FrameList& titles = chap->embeddedFrameList("TIT2");
        chapters.push_back(std::to_string(chap->startTime()) + " " + std::to_string(chap->endTime()) + " " +
                           (titles.size() == 1 ? titles.front()->toString().to8Bit(true) : "(no title)"));
    }
    return chapters;
}

TEST(Id3Chapters, PlayersReadEveryChapterInEitherVersion)
{
    // The titles mix scripts that Latin-1 cannot hold, so a Unicode encoding is needed; ID3v2.3
    // offers UTF-16 for this, and ID3v2.4 adds UTF-8. The last mark ends at 12000 ms, the length
    // of the bare MP3.
    const std::vector<ChapterMark> marks = {
        {0, 2500, "Глава первая"}, {2500, 6000, "第二章 «Ende»"}, {6000, 9000, "Ἀρχή"}, {9000, 12000, "Chapter 4"}};
    reader::TagRecord tags;
    tags.texts[0] = {"The Book"};
    for (int version : {kId3v23, kId3v24}) {
        SCOPED_TRACE("ID3v2." + std::to_string(version));
        TempDir dir;
        std::vector<std::string> warnings;
        const std::string path = TaggedMp3(dir, RenderId3Tag(tags, marks, "/books/b.m4b", version, warnings));
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(TagLibChapters(path), (std::vector<std::string>{"0 2500 Глава первая", "2500 6000 第二章 «Ende»",
                                                                  "6000 9000 Ἀρχή", "9000 12000 Chapter 4"}));
        TagLib::MPEG::File file(path.c_str());
        // The book's own title must survive beside the titles nested in the chapters.
        EXPECT_EQ(file.ID3v2Tag()->title().to8Bit(true), "The Book");
        EXPECT_EQ(ProbedChapters(path), "0.000000,2.500000,Глава первая\n"
                                        "2.500000,6.000000,第二章 «Ende»\n"
                                        "6.000000,9.000000,Ἀρχή\n"
                                        "9.000000,12.000000,Chapter 4\n");
    }
}

// A chapter frame longer than 127 bytes is sized differently in the two versions.
TEST(Id3Chapters, LongestTitlesSurviveInEitherVersion)
{
    // Two-byte letters are added while they fit, so the title ends at the bound, or one byte below
    // it if the bound is odd, and no letter is cut in half.
    std::string longest;
    while (longest.size() + 2 <= reader::kLargestChapterTitle)
        longest += "é";
    // ID3v2.3 stores a frame's size as a plain 32-bit number, ID3v2.4 with seven bits to a byte. A
    // size of 200 is 00 00 00 C8 in the first and 00 00 01 48 in the second; up to 127 the two
    // look alike.
    const std::vector<ChapterMark> marks = {{0, 4000, longest}, {4000, 12000, std::string(200, 'x')}};
    for (int version : {kId3v23, kId3v24}) {
        SCOPED_TRACE("ID3v2." + std::to_string(version));
        TempDir dir;
        std::vector<std::string> warnings;
        const std::string path = TaggedMp3(dir, RenderId3Tag({}, marks, "/books/b.m4b", version, warnings));
        EXPECT_EQ(TagLibChapters(path), (std::vector<std::string>{"0 4000 " + longest, "4000 12000 " + std::string(200, 'x')}));
    }
}

// Chapter times are fixed four-byte fields, so 123456 and 99 take the same room. That lets a tag
// written with estimated times be replaced in place once the real ones are known, without moving
// the sound behind it.
TEST(Id3Chapters, OnlyTheTimesChangingKeepsTheTagsSize)
{
    reader::TagRecord tags;
    std::vector<std::string> warnings;
    const std::vector<uint8_t> estimated =
        RenderId3Tag(tags, {{0, 1000, "a"}, {1000, 123456, "b"}}, "b.m4b", kId3v24, warnings);
    const std::vector<uint8_t> final = RenderId3Tag(tags, {{0, 1000, "a"}, {1000, 99, "b"}}, "b.m4b", kId3v24, warnings);
    ASSERT_FALSE(estimated.empty());
    EXPECT_EQ(estimated.size(), final.size());
    // Equal sizes would prove little if the times were not written at all; the bytes have to
    // differ.
    EXPECT_NE(estimated, final);
}

// The chapter's title and its number, 3 of 12, replace the book's title and its track 7 of 9,
// while the artist and disc 1 of 2 carry over. An empty album is filled with the book's title, not
// the chapter's, and stays empty if the book has no title either.
TEST(Id3Chapters, APartKeepsTheBooksTagsWithItsOwnTitleAndNumber)
{
    const struct {
        const char* name;
        std::vector<std::string> title, album;
        std::vector<std::string> partAlbum;
    } cases[] = {
        {"a book with an album", {"Book Title"}, {"Series"}, {"Series"}},
        {"a book without an album is its own", {"Book Title"}, {}, {"Book Title"}},
        {"a book with neither", {}, {}, {}},
    };
    for (const auto& c : cases) {
        reader::TagRecord book;
        book.texts[0] = c.title;
        book.texts[1] = {"Narrator"};
        book.texts[2] = c.album;
        book.track = {true, 7, 9};
        book.disc = {true, 1, 2};
        const reader::TagRecord part = ChapterPartTags(book, "Ch. 3", 3, 12);
        EXPECT_EQ(part.texts[0], std::vector<std::string>{"Ch. 3"}) << c.name;
        EXPECT_EQ(part.texts[1], book.texts[1]) << c.name;
        EXPECT_EQ(part.texts[2], c.partAlbum) << c.name;
        EXPECT_TRUE(part.track.present && part.track.number == 3 && part.track.total == 12) << c.name;
        EXPECT_TRUE(part.disc.present && part.disc.number == 1 && part.disc.total == 2) << c.name;
    }
}

} // namespace
