// The MP3's tag as the program renders it from the reader's checked tag record.
#include "engine/id3_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Renders small tag records to bytes and searches those bytes for frame ids, values and the
// header, without a tag library. Each test fills a record, passes it through this helper, which
// adds no chapters and a fixed source path, and then looks at the returned bytes and at the
// warnings collected in the caller's list. The path matters because warnings quote it.
std::string Render(const reader::TagRecord& tags, std::vector<std::string>& warnings, int version = kId3v24)
{
    const std::vector<uint8_t> bytes = RenderId3Tag(tags, {}, "/music/a.m4a", version, warnings);
    return std::string(bytes.begin(), bytes.end());
}

// The text of a v2.4 text frame as rendered: its id, then (after size, flags and the
// UTF-8 encoding byte) its value.
bool HasTextFrame(const std::string& tag, const std::string& id, const std::string& value)
{
    // The value starts 11 bytes after the id: four of id, four of size, two of flags and one of
    // encoding. It must be followed by a zero byte or the tag's end, so that looking for "3" does
    // not match a frame holding "3/12".
    const size_t at = tag.find(id);
    return at != std::string::npos && tag.compare(at + 11, value.size(), value) == 0 &&
           (at + 11 + value.size() == tag.size() || tag[at + 11 + value.size()] == '\0');
}

// A total below its number is dropped with a warning and the number kept: 12 of 3 becomes "12". A
// total without a number leaves nothing to write, so the whole frame goes, also with a warning. An
// absent item is silent.
TEST(Id3Render, TrackAndDiscNumbersKeepTheirTotalUnlessBelowTheNumber)
{
    const struct {
        const char* name;
        reader::NumberPair track;
        const char* frame; // "" when no TRCK frame is written
        size_t warnings;
    } cases[] = {
        {"a total equal to the number", {true, 12, 12}, "12/12", 0},
        {"a total above the number", {true, 3, 12}, "3/12", 0},
        {"no total", {true, 3, 0}, "3", 0},
        {"a total below the number", {true, 12, 3}, "12", 1},
        {"a total without a number", {true, 0, 12}, "", 1},
        {"no item", {false, 0, 0}, "", 0},
    };
    for (const auto& c : cases) {
        reader::TagRecord tags;
        // The title gives the tag some content, so that a missing TRCK is not merely the result of
        // an empty tag.
        tags.texts[0] = {"Title"};
        tags.track = c.track;
        std::vector<std::string> warnings;
        const std::string tag = Render(tags, warnings);
        if (*c.frame)
            EXPECT_TRUE(HasTextFrame(tag, "TRCK", c.frame)) << c.name;
        else
            EXPECT_EQ(tag.find("TRCK"), std::string::npos) << c.name;
        EXPECT_EQ(warnings.size(), c.warnings) << c.name;
    }
}

TEST(Id3Render, TheTagStartsWithItsHeaderOfTheChosenVersion)
{
    reader::TagRecord tags;
    tags.texts[1] = {"Artist"};
    std::vector<std::string> warnings;
    for (int version : {kId3v23, kId3v24}) {
        const std::string tag = Render(tags, warnings, version);
        // An ID3v2 header is ten bytes long; stopping here on a shorter tag keeps the index below
        // in range.
        ASSERT_GE(tag.size(), 10u);
        EXPECT_EQ(tag.substr(0, 3), "ID3");
        // The byte after "ID3" is the major version, and the version constants have to equal it.
        EXPECT_EQ(tag[3], static_cast<char>(version));
        EXPECT_NE(tag.find("TPE1"), std::string::npos);
    }
    EXPECT_TRUE(warnings.empty());
}

// An empty record gives no bytes at all, not a header with no frames behind it.
TEST(Id3Render, NothingToTagRendersNothing)
{
    std::vector<std::string> warnings;
    EXPECT_TRUE(Render(reader::TagRecord{}, warnings).empty());
}

TEST(Id3Render, CoversOfNoKnownTypeAndTheReadersWarningsAreNamed)
{
    reader::TagRecord tags;
    // Both covers carry type 0, so the decision falls to their first bytes.
    tags.covers.push_back({0, {1, 2, 3, 4}});                // no known type, no known signature
    tags.covers.push_back({0, {0x89, 'P', 'N', 'G', 0, 0}}); // a PNG by its signature
    tags.warnings.push_back({reader::TagWarningKind::kItemDamaged, "trkn", 0});
    tags.warnings.push_back({reader::TagWarningKind::kCoverLeftOut, "covr", 20000000});
    std::vector<std::string> warnings;
    const std::string tag = Render(tags, warnings);
    EXPECT_NE(tag.find("image/png"), std::string::npos);
    // The order is part of the check: the reader's warnings come first, in their own order, then
    // those raised while the covers are rendered.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "The trkn tag of /music/a.m4a is damaged; it is left out.",
                            "A cover picture of 20000000 bytes is damaged, of an unknown type or too large; it is left out.",
                            "A cover picture of 4 bytes is damaged, of an unknown type or too large; it is left out.",
                        }));
}

} // namespace
