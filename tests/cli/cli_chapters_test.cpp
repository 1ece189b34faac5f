// Audiobooks through tonvera-cli: one MP3 that carries the book's chapters, or one MP3 per
// chapter.
#include "book_fixture.h"
#include "cli_runner.h"

#include "file_bytes.h"
#include "fixtures.h"

#include <cmath>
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
