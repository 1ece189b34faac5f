// Audiobooks through tonvera-cli: one MP3 that carries the book's chapters, or one MP3 per
// chapter.
#include "book_fixture.h"
#include "cli_runner.h"

#include "file_bytes.h"
#include "fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

namespace {

// A 48 kHz book, which the MP3 gets at 44.1 kHz, with titles in three scripts and one
// chapter without a title.
BookFixture ThreeChapterBook()
{
    BookFixture book;
    book.seconds = 10.0;
    book.rate = 48000;
    book.chapters = {{0, "Глава первая"}, {2333, "第二章 «Ende»"}, {6000, ""}};
    return book;
}

struct ProbedChapter {
    double start, end;
    std::string title;
};

// ffprobe's chapters of a file.
std::vector<ProbedChapter> ProbeChapters(const std::string& path)
{
    const CommandResult r = RunCommand("ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags=title "
                                       "-of csv=p=0 " + ShellQuote(path));
    std::vector<ProbedChapter> chapters;
    for (const std::string& line : Lines(r.out)) {
        const size_t a = line.find(','), b = line.find(',', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        chapters.push_back({std::stod(line.substr(0, a)), std::stod(line.substr(a + 1, b - a - 1)), line.substr(b + 1)});
    }
    return chapters;
}

// The titles of the chapter frames as TagLib reads them, in the tag's order.
std::vector<std::string> TagLibChapterTitles(const std::string& path)
{
    TagLib::MPEG::File file(path.c_str());
    std::vector<std::string> titles;
    if (!file.isValid() || !file.hasID3v2Tag())
        return titles;
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("CHAP")) {
        const auto* chap = dynamic_cast<const TagLib::ID3v2::ChapterFrame*>(frame);
        const TagLib::ID3v2::FrameList& title = chap->embeddedFrameList("TIT2");
        titles.push_back(title.isEmpty() ? "" : title.front()->toString().to8Bit(true));
    }
    return titles;
}

TEST(CliChapters, OneMp3CarriesTheChaptersOnItsOwnTimelineInEitherVersion)
{
    CliRunner cli;
    const std::string book = MakeBookMp4(cli.Home() + "/book.m4b", ThreeChapterBook());
    ASSERT_FALSE(book.empty());
    const struct {
        const char* option;
        bool chapters;
    } cases[] = {{nullptr, true}, {"--id3v2.3", true}, {"--no-tags", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "ID3v2.4");
        const std::string out = cli.Home() + "/out" + std::to_string(&c - cases);
        std::vector<std::string> args = {"-o", out, book};
        if (c.option)
            args.insert(args.begin(), c.option);
        const CliResult r = cli.Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string mp3 = out + "/book.mp3";
        EXPECT_EQ(r.out, mp3 + "\n");
        const std::vector<ProbedChapter> chapters = ProbeChapters(mp3);
        if (!c.chapters) {
            EXPECT_TRUE(chapters.empty());
            continue;
        }
        ASSERT_EQ(chapters.size(), 3u);
        // The last chapter ends with the sound the MP3 decodes to, gapless.
        const long frames = DecodedMp3Frames(mp3);
        ASSERT_GT(frames, 0);
        const double seconds = std::round(frames * 1000.0 / 44100) / 1000;
        const ProbedChapter expected[] = {{0, 2.333, "Глава первая"}, {2.333, 6.0, "第二章 «Ende»"}, {6.0, seconds, "Chapter 3"}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(chapters[i].start, expected[i].start, 0.0015) << i;
            EXPECT_NEAR(chapters[i].end, expected[i].end, i == 2 ? 0.0 : 0.0015) << i;
            EXPECT_EQ(chapters[i].title, expected[i].title) << i;
        }
        EXPECT_EQ(chapters[0].end, chapters[1].start);
        EXPECT_EQ(chapters[1].end, chapters[2].start);
        EXPECT_EQ(TagLibChapterTitles(mp3), (std::vector<std::string>{"Глава первая", "第二章 «Ende»", "Chapter 3"}));
    }
}

TEST(CliChapters, AFileWithoutChaptersIsOneMp3WithoutChaptersEitherWay)
{
    CliRunner cli;
    AacFixture fixture;
    const std::string song = MakeAacMp4(cli.Home() + "/song.m4a", fixture);
    ASSERT_FALSE(song.empty());
    for (const bool split : {false, true}) {
        const std::string out = cli.Home() + (split ? "/split" : "/one");
        std::vector<std::string> args = {"-o", out, song};
        if (split)
            args.insert(args.begin(), "--split-chapters");
        const CliResult r = cli.Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, out + "/song.mp3\n") << split;
        EXPECT_TRUE(ProbeChapters(out + "/song.mp3").empty()) << split;
    }
}

TEST(CliChapters, SplitMakesAnMp3PerChapterInTheBooksFolderEachTaggedAsItsChapter)
{
    CliRunner cli;
    const std::string book = MakeBookMp4(cli.Home() + "/book.m4b", ThreeChapterBook());
    ASSERT_FALSE(book.empty());
    const std::string out = cli.Home() + "/out";
    const CliResult r = cli.Run({"--split-chapters", "-j", "2", "-o", out, book});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string folder = out + "/book/";
    const std::vector<std::string> names = {"01 - Глава первая.mp3", "02 - 第二章 «Ende».mp3", "03 - Chapter 3.mp3"};
    std::vector<std::string> listed;
    for (const std::string& name : names)
        listed.push_back(folder + name);
    EXPECT_EQ(SortedLines(r.out), listed);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_NE(r.err.find("Source:  " + book + ", chapter " + std::to_string(i + 1) + "/3."), std::string::npos) << r.err;
        const std::map<std::string, std::string> expected = {
            {"title", i == 2 ? "Chapter 3" : names[i].substr(5, names[i].size() - 9)},
            {"album", "Book"},
            {"track", std::to_string(i + 1) + "/3"},
        };
        std::map<std::string, std::string> tags = ProbeTags(listed[i]);
        tags.erase("encoder");
        EXPECT_EQ(tags, expected) << names[i];
        EXPECT_TRUE(ProbeChapters(listed[i]).empty()) << names[i] << ": a part marks no chapters";
    }

    // Again: nothing is overwritten, and with --skip-existing nothing is converted again.
    const CliResult again = cli.Run({"--split-chapters", "-o", out, book});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(SortedLines(again.out), (std::vector<std::string>{folder + "01 - Глава первая (2).mp3",
                                                               folder + "02 - 第二章 «Ende» (2).mp3",
                                                               folder + "03 - Chapter 3 (2).mp3"}));
    const CliResult skip = cli.Run({"--split-chapters", "--skip-existing", "-o", out, book});
    EXPECT_EQ(skip.status, 0) << skip.err;
    EXPECT_EQ(skip.out, "");
    EXPECT_NE(skip.err.find(listed[1] + " exists already; " + book + ", chapter 2/3 is not converted again"),
              std::string::npos)
        << skip.err;
}

} // namespace

// --split-chapters saved in Config.ini splits the books of later runs too.
TEST(CliChapters, SplitSavedInConfigIniHoldsForLaterRuns)
{
    CliRunner cli;
    BookFixture fixture;
    fixture.seconds = 2.0;
    fixture.chapters = {{0, "a"}, {1000, "b"}};
    const std::string book = MakeBookMp4(cli.Home() + "/book.m4b", fixture);
    ASSERT_FALSE(book.empty());
    ASSERT_EQ(cli.Run({"--split-chapters", "--save"}).status, 0);
    EXPECT_NE(FileContents(cli.ConfigIni()).find("SplitChapters=1"), std::string::npos);
    const CliResult r = cli.Run({"-j", "1", "-o", cli.Home() + "/out", book});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{cli.Home() + "/out/book/01 - a.mp3", cli.Home() + "/out/book/02 - b.mp3"}));
}

namespace {

// A file's sound as ffmpeg decodes it (an MP3 with its gapless information), mono floats,
// at `rate` when given.
std::vector<float> DecodedSound(const std::string& path, int rate = 0)
{
    const std::string raw = path + ".f32";
    RunCommand("ffmpeg -nostdin -v error -y -i " + ShellQuote(path) + " -ac 1" +
               (rate ? " -ar " + std::to_string(rate) : std::string()) + " -f f32le " + ShellQuote(raw));
    const std::string bytes = ReadWholeFile(raw);
    std::filesystem::remove(raw);
    std::vector<float> sound(bytes.size() / sizeof(float));
    std::memcpy(sound.data(), bytes.data(), sound.size() * sizeof(float));
    return sound;
}

// The root mean square of a − b over [first, end) of their common length.
double RmsDifference(const std::vector<float>& a, const std::vector<float>& b, size_t first = 0, size_t end = SIZE_MAX)
{
    end = std::min({end, a.size(), b.size()});
    double sum = 0;
    for (size_t i = first; i < end; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return end <= first ? INFINITY : std::sqrt(sum / double(end - first));
}

} // namespace

// The parts of a split book, decoded with their gapless information, add up to the book
// and sound as the book converted whole does. At one rate "exact" is to the frame; from
// 48 kHz to 44.1 kHz each part is resampled on its own, so each may end up to one frame
// off its share, and the parts together within one frame per part of the whole. "Sound
// as the whole does" is measured against the encoder's own noise: the whole book's MP3
// encoded once more at its bitrate differs from it by that much, everywhere and around
// each place where two parts meet; the parts joined must differ from it by less.
TEST(CliChapters, PartsMeetSampleExactlyAndSoundAsTheWholeBook)
{
    const struct {
        const char* name;
        int rate;
        long tolerance; // frames, the parts together against the whole
    } cases[] = {{"44.1 kHz", 44100, 0}, {"48 kHz to 44.1 kHz", 48000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRunner cli;
        BookFixture fixture;
        fixture.seconds = 8.0;
        fixture.rate = c.rate;
        // The third chapter is shorter than one MP3 frame (1152 samples).
        fixture.chapters = {{0, "one"}, {2500, "two"}, {5000, "short"}, {5010, "four"}};
        const std::string book = MakeBookMp4(cli.Home() + "/book.m4b", fixture);
        ASSERT_FALSE(book.empty());
        const std::string out = cli.Home() + "/out";
        ASSERT_EQ(cli.Run({"--full-band", "-b", "128", "-o", out, book}).status, 0);
        const CliResult split = cli.Run({"--full-band", "-b", "128", "--split-chapters", "-j", "2", "-o", out, book});
        ASSERT_EQ(split.status, 0) << split.err;
        const std::vector<std::string> parts = {"01 - one.mp3", "02 - two.mp3", "03 - short.mp3", "04 - four.mp3"};

        // The book's own length: ffmpeg wrote it with an edit list that names it exactly.
        const long whole = DecodedMp3Frames(out + "/book.mp3");
        EXPECT_EQ(whole, std::lround(fixture.seconds * 44100));
        long sum = 0;
        std::vector<size_t> meetings;
        std::vector<float> joined;
        for (const std::string& part : parts) {
            const long frames = DecodedMp3Frames(out + "/book/" + part);
            EXPECT_GT(frames, 0) << part;
            sum += frames;
            const std::vector<float> sound = DecodedSound(out + "/book/" + part);
            EXPECT_EQ(long(sound.size()), frames) << part << ": ffmpeg and mpg123 agree on the gapless length";
            joined.insert(joined.end(), sound.begin(), sound.end());
            meetings.push_back(joined.size());
        }
        meetings.pop_back();
        EXPECT_NEAR(sum, whole, c.tolerance);
        EXPECT_NEAR(DecodedMp3Frames(out + "/book/03 - short.mp3"), 441, 1) << "10 ms";

        const std::vector<float> wholeSound = DecodedSound(out + "/book.mp3");
        ASSERT_EQ(long(wholeSound.size()), whole);
        const std::string again = cli.Home() + "/again.mp3";
        ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(out + "/book.mp3") +
                             " -c:a libmp3lame -b:a 128k " + ShellQuote(again))
                      .status,
                  0);
        const std::vector<float> encodedAgain = DecodedSound(again);
        const double noise = RmsDifference(encodedAgain, wholeSound);
        EXPECT_LT(RmsDifference(joined, wholeSound), noise);
        for (const size_t at : meetings) {
            const size_t first = at > 1152 ? at - 1152 : 0;
            EXPECT_LT(RmsDifference(joined, wholeSound, first, at + 1152),
                      RmsDifference(encodedAgain, wholeSound, first, at + 1152))
                << "where two parts meet, at frame " << at;
        }
    }
}
