// A book whose chapter list the reader mended converts, and the log says what was mended.
#include "conversion_harness.h"
#include "engine/chapter_warnings.h"
#include "protocol/records.h"

#include "book_fixture.h"
#include "file_bytes.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(ChapterLog, TheLineSaysWhatWasMended)
{
    // The warnings are bits that can be combined. The third row sets two of them and expects one
    // sentence opening, followed by both explanations joined with a semicolon.
    const struct {
        uint8_t warnings;
        std::string text;
    } cases[] = {
        {0, ""},
        {reader::kChaptersDamaged, "b.m4b: the chapter list is damaged; what could not be read of it was left out."},
        {reader::kChaptersUnsorted | reader::kChaptersPastEnd,
         "b.m4b: the chapter list is damaged; its chapters were put in order and those at one time merged; "
         "chapters at or past the end of the audio were dropped."},
        {reader::kChaptersTooMany, "b.m4b: the chapter list is damaged; only its first 4096 chapters were kept."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChapterWarningText("b.m4b", c.warnings), c.text);
}

TEST(ChapterLog, ABookWithADamagedListConvertsAndWarnsOnce)
{
    TempDir dir;
    BookFixture fixture;
    fixture.seconds = 2;
    // The second chapter starts at 1000 ms, which is sample 44100 at 44100 Hz, the boundary used
    // by the parts below.
    fixture.chapters = {{0, "One"}, {1000, "Two"}};
    std::string bytes = ReadWholeFile(MakeBookMp4(dir / "made.m4b", fixture));
    // Turning the track reference into a "free" box, which MP4 readers ignore, leaves the "chpl"
    // list as the source of the chapters. Both names have four characters, so no box size or
    // offset changes.
    ASSERT_TRUE(RenameBox(bytes, "tref", "free"));
    // The entry count now claims 9 chapters where two were written.
    bytes[BoxPayload(bytes, "chpl") + 8] = '\x09'; // more entries than the box holds
    const std::string source = dir / "damaged.m4b";
    WriteWholeFile(source, bytes);
    const std::string warning = source + ": the chapter list is damaged; what could not be read of it was left out.";
    // A book split into chapters is read once for each part, so the warning would be repeated if
    // every part logged it. The whole book and part 1 of 2 report it, and part 2 of 2 stays
    // silent.
    const struct {
        const char* name;
        std::optional<SourcePart> part;
        std::vector<std::string> warnings;
    } cases[] = {
        {"the whole book", std::nullopt, {warning}},
        {"its first chapter", SourcePart{0, 44100, 1, 2, "One"}, {warning}},
        {"a later chapter, which leaves the warning to the first", SourcePart{44100, 88200, 2, 2, "Two"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case makes the warnings compared below those of this conversion
        // alone.
        ConversionHarness harness;
        auto task = harness.Task(source, dir / (std::string(c.name) + ".mp3"), 1, 44100, 44100);
        task->m_part = c.part;
        ASSERT_TRUE(harness.Run(task));
        EXPECT_TRUE(harness.Outcome().converted);
        EXPECT_EQ(harness.LinesAt(LogWarning), c.warnings);
    }
}

} // namespace
