// A book split into one MP3 per chapter: the parts, their names and folder, and the tasks
// the batch builder makes of them.
#include "batch/batch_builder.h"
#include "batch/chapter_parts.h"
#include "platform/folders.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// True when text is whole UTF-8 sequences only.
bool WholeUtf8(const std::string& text)
{
    // The header has no step because i moves on by a whole sequence at a time.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xC3, the first byte of "é", shifted
        // right by 5 is 6, so two bytes. A continuation byte in lead position matches no pattern
        // and gives 0.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // Also catches a sequence cut off by the end of the text, such as a lone 0xC3.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            // Each following byte must look like 10xxxxxx. Only the shape is tested, which is what
            // a cut inside a character would break.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

TEST(ChapterParts, FileNamesArePaddedToTheCountAndFitEveryDisk)
{
    // Numbers take as many digits as the count has, but at least two: 7 of 9 gives 07 and 42 of
    // 120 gives 042. Each forbidden or control character becomes one underscore. Dots and spaces
    // are trimmed at the end but kept at the front, and a title with nothing left becomes
    // "Chapter" and its number. The last title is cut before its b's, and the space then left at
    // the end goes too.
    const struct {
        uint32_t number, count;
        std::string title, name;
    } cases[] = {
        {3, 12, "Intro", "03 - Intro.mp3"},
        {7, 9, "x", "07 - x.mp3"},
        {42, 120, "x", "042 - x.mp3"},
        {1, 1000, "x", "0001 - x.mp3"},
        {2, 3, "a/b\\c:d*e?f\"g<h>i|j", "02 - a_b_c_d_e_f_g_h_i_j.mp3"},
        {2, 3, "tab\tline\nunit\x1f" "del\x7f", "02 - tab_line_unit_del_.mp3"},
        {2, 3, "The End. . .", "02 - The End.mp3"},
        {2, 3, " .Hidden", "02 -  .Hidden.mp3"},
        {3, 3, "", "03 - Chapter 3.mp3"},
        {3, 3, ". . .", "03 - Chapter 3.mp3"},
        {1, 2, "Глава 1 «Начало»", "01 - Глава 1 «Начало».mp3"},
        {1, 2, std::string(237, 'a') + " bbbb", "01 - " + std::string(237, 'a') + ".mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChapterFileName(c.number, c.count, c.title), c.name) << "title \"" << c.title << "\"";
}

TEST(ChapterParts, ALongTitleIsCutAtACharacterBoundary)
{
    // Characters of two, three, four and one bytes, so the limit falls at different places within
    // a character.
    for (const std::string& unit : {std::string("é"), std::string("章"), std::string("😀"), std::string("a")}) {
        std::string title;
        // 400 bytes is well beyond what a file name may hold, so every title has to be cut.
        while (title.size() < 400)
            title += unit;
        const std::string name = ChapterFileName(1, 2, title);
        EXPECT_LE(name.size(), kLongestChapterFileName) << unit;
        // Leaves eight bytes for a number such as " (12345)", added when the name is taken, within
        // the usual limit of 255 bytes for a file name.
        EXPECT_LE(name.size() + std::string(" (12345)").size(), 255u) << unit;
        // The cut may waste less than one character: with a unit of four bytes, at most three may
        // stay unused.
        EXPECT_GT(name.size(), kLongestChapterFileName - unit.size()) << unit;
        EXPECT_TRUE(WholeUtf8(name)) << unit;
        EXPECT_EQ(name.substr(0, 5) + name.substr(name.size() - 4), "01 - .mp3") << unit;
    }
}

TEST(ChapterParts, TheBooksFolderIsItsNameWithoutTheExtension)
{
    // Only the last extension goes. "Book ..m4b" first becomes "Book ." and is then trimmed to
    // "Book", while "..m4b" has nothing left after trimming and falls back to an underscore.
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"book.m4b", "book"},       {"a.b.m4b", "a.b"},       {"noext", "noext"},
        {"Part: One?.m4b", "Part_ One_"}, {"Book ..m4b", "Book"}, {"..m4b", "_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BookFolderName(c.name), c.folder) << c.name;
}

TEST(ChapterParts, PartsCoverTheBookExactly)
{
    // The first chapter starts at frame 100, yet its part begins at 0 so that the audio before it
    // is not lost. Each part ends where the next begins, and the last one ends at the book's 1000
    // frames. The end is not part of the range, so no frame is written twice.
    const std::vector<reader::Chapter> chapters = {{100, "a"}, {500, ""}, {900, "c"}};
    const std::vector<SourcePart> parts = ChapterParts(chapters, 1000);
    ASSERT_EQ(parts.size(), 3u);
    const struct {
        uint64_t first, end;
        const char* title;
    } expected[] = {{0, 500, "a"}, {500, 900, "Chapter 2"}, {900, 1000, "c"}};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].first, expected[i].first) << i;
        EXPECT_EQ(parts[i].end, expected[i].end) << i;
        EXPECT_EQ(parts[i].title, expected[i].title) << i;
        // Numbers start at 1, while the index starts at 0.
        EXPECT_EQ(parts[i].number, i + 1);
        EXPECT_EQ(parts[i].count, 3u);
    }
}

FileEntry Entry(uint32_t rate, uint32_t channels, uint64_t frames)
{
    FileEntry e;
    e.sampleRate = rate;
    e.channels = channels;
    // Samples are counted over all channels: 441000 stereo frames make 882000.
    e.totalSamples = frames * channels;
    return e;
}

// A flat copy of the task fields under test, so that whole lists can be compared at once. A task
// for a complete file has zeros and an empty title in place of a part.
struct TaskView {
    std::string destination; // below out/
    uint64_t first, end, totalSamples;
    uint32_t number;
    std::string title;

    bool operator==(const TaskView&) const = default;
};

// Lets gtest print the tasks readably when two lists differ.
std::ostream& operator<<(std::ostream& os, const TaskView& t)
{
    return os << t.destination << " [" << t.first << ", " << t.end << ") " << t.totalSamples << " #" << t.number << " "
              << t.title;
}

std::vector<TaskView> Viewed(const std::vector<CConversionTask>& tasks, const std::string& out)
{
    std::vector<TaskView> views;
    for (const CConversionTask& t : tasks) {
        // A destination outside the output folder is kept in full, so it shows up as a mismatch.
        const std::string below = t.m_destination.rfind(out, 0) == 0 ? t.m_destination.substr(out.size()) : t.m_destination;
        if (t.m_part)
            views.push_back({below, t.m_part->first, t.m_part->end, t.m_totalSamples, t.m_part->number, t.m_part->title});
        else
            views.push_back({below, 0, 0, t.m_totalSamples, 0, ""});
    }
    return views;
}

TEST(ChapterParts, ABookWithChaptersBecomesATaskPerChapterInAFolderOfItsOwn)
{
    TempDir dir;
    const std::string out = dir / "out/";
    ListedFile book{"/books/", "The Book.m4b", Entry(44100, 2, 441000), "fiction/"};
    // Ten seconds of stereo. The first chapter starts a second in and the second has no title,
    // which tests the part from 0 and the substitute name once more, now through the builder.
    book.chapters = {{44100, "Opening"}, {220500, ""}, {396900, "Coda: The End?"}};
    // Two seconds of mono at 48000 Hz. The tasks are expected to count samples at 44100 Hz: 96000
    // * 44100 / 48000 is 88200.
    const ListedFile plain{"/books/", "plain.m4a", Entry(48000, 1, 96000), "fiction/"};
    // Part totals are frames times two channels: (396900 - 220500) * 2 is 352800, and the three
    // parts add up to the 882000 of the unsplit book. The colon and question mark are replaced in
    // the file name only; the part's title keeps them.
    const struct {
        const char* name;
        bool split, tree;
        std::vector<TaskView> tasks;
    } cases[] = {
        {"one file with chapters", false, false,
         {{"The Book.mp3", 0, 0, 882000, 0, ""}, {"plain.mp3", 0, 0, 88200, 0, ""}}},
        {"one file per chapter",
         true,
         false,
         {{"The Book/01 - Opening.mp3", 0, 220500, 441000, 1, "Opening"},
          {"The Book/02 - Chapter 2.mp3", 220500, 396900, 352800, 2, "Chapter 2"},
          {"The Book/03 - Coda_ The End_.mp3", 396900, 441000, 88200, 3, "Coda: The End?"},
          {"plain.mp3", 0, 0, 88200, 0, ""}}},
        {"one file per chapter below the kept subfolder",
         true,
         true,
         {{"fiction/The Book/01 - Opening.mp3", 0, 220500, 441000, 1, "Opening"},
          {"fiction/The Book/02 - Chapter 2.mp3", 220500, 396900, 352800, 2, "Chapter 2"},
          {"fiction/The Book/03 - Coda_ The End_.mp3", 396900, 441000, 88200, 3, "Coda: The End?"},
          {"fiction/plain.mp3", 0, 0, 88200, 0, ""}}},
    };
    for (const auto& c : cases) {
        EncoderSettings settings;
        settings.DesDir = out;
        settings.SplitChapters = c.split;
        settings.KeepFolderTree = c.tree;
        const std::vector<CConversionTask> tasks = BuildTasks({book, plain}, settings);
        EXPECT_EQ(Viewed(tasks, out), c.tasks) << c.name;
        for (const CConversionTask& t : tasks) {
            // The source rate stays that of the file, even though the totals are converted.
            EXPECT_EQ(t.m_sourceRate, t.m_source == "/books/plain.m4a" ? 48000u : 44100u) << c.name;
            // The test made no output folder, so BuildTasks must have created one for each
            // destination.
            EXPECT_TRUE(IsFolder(t.m_destination.substr(0, t.m_destination.find_last_of('/')))) << c.name;
        }
    }
}

TEST(ChapterParts, SkippingExistingMp3sSkipsTheChaptersAlreadyThere)
{
    TempDir dir;
    const std::string out = dir / "out/";
    ListedFile book{"/books/", "book.m4b", Entry(44100, 2, 441000)};
    book.chapters = {{0, "a"}, {100000, "b"}, {200000, "c"}};
    EncoderSettings settings;
    settings.DesDir = out;
    settings.SplitChapters = true;
    settings.SkipExisting = true;
    // The folder and the second chapter's MP3 are put there before the tasks are built.
    ASSERT_TRUE(CreateFolderTree(out + "book"));
    std::ofstream(out + "book/02 - b.mp3") << "x";

    std::vector<ExistingMp3> existing;
    const std::vector<CConversionTask> tasks = BuildTasks({book}, settings, &existing);

    // The remaining tasks keep their places in the book: they are numbered 01 and 03, not
    // renumbered to close the gap.
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].m_destination, out + "book/01 - a.mp3");
    EXPECT_EQ(tasks[1].m_destination, out + "book/03 - c.mp3");
    ASSERT_EQ(existing.size(), 1u);
    EXPECT_EQ(existing[0].source, "/books/book.m4b");
    // The source path is the same for every chapter, so the caption also has to say which one was
    // skipped.
    EXPECT_EQ(existing[0].caption, "/books/book.m4b, chapter 2/3");
    EXPECT_EQ(existing[0].destination, out + "book/02 - b.mp3");
}

} // namespace
