// The reader's tag path on hand-made atom trees: what it takes, what it leaves out.
#include "reader/atom_nesting.h"
#include "reader/tag_reader.h"

#include <gtest/gtest.h>
#include <taglib/tbytevectorstream.h>

#include <string>
#include <vector>

namespace {

std::string Be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Atom(const std::string& name, const std::string& body)
{
    return Be32(static_cast<uint32_t>(8 + body.size())) + name + body;
}

std::string TextItem(const std::string& key, const std::string& text)
{
    return Atom(key, Atom("data", Be32(1) + Be32(0) + text));
}

std::string TagList(const std::string& items)
{
    return Atom("udta", Atom("meta", Be32(0) + Atom("ilst", items)));
}

reader::TagRecord ReadFile(const std::string& file)
{
    TagLib::ByteVector bytes(file.data(), static_cast<unsigned int>(file.size()));
    TagLib::ByteVectorStream stream(bytes);
    return ReadMp4Tags(stream);
}

// A file of nothing but its tag list.
reader::TagRecord Read(const std::string& items)
{
    return ReadFile(Atom("moov", TagList(items)));
}

// `depth` boxes, each inside the one before, named in turn from `names`; a meta box holds
// its version and flags before its child, as a full box does.
std::string Chain(const std::vector<std::string>& names, size_t depth)
{
    std::vector<uint32_t> sizes(depth);
    uint32_t size = 0;
    for (size_t level = depth; level-- > 0;) {
        size += 8 + (names[level % names.size()] == "meta" ? 4 : 0);
        sizes[level] = size;
    }
    std::string chain;
    chain.reserve(size);
    for (size_t level = 0; level < depth; ++level) {
        const std::string& name = names[level % names.size()];
        chain += Be32(sizes[level]) + name + (name == "meta" ? Be32(0) : std::string());
    }
    return chain;
}

TEST(TagReader, ItemsAreTakenAndEmptyValuesLeftOut)
{
    const reader::TagRecord tags = Read(TextItem("\xA9nam", "Title") + TextItem("\xA9" "ART", "  "));
    EXPECT_EQ(tags.texts[0], std::vector<std::string>{"Title"});
    EXPECT_TRUE(tags.texts[1].empty());
    EXPECT_TRUE(tags.warnings.empty());
}

// TagLib takes a 64-bit atom size up to 2^63-1; its sum with the item's offset must never
// be formed (signed overflow), and the item is left out as damaged.
TEST(TagReader, AnItemClaimingTheLargest64BitSizeIsDamaged)
{
    const std::string huge = Be32(1) + "\xA9" "alb" + std::string("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + "data";
    const reader::TagRecord tags = Read(TextItem("\xA9nam", "Title") + huge);
    EXPECT_EQ(tags.texts[0], std::vector<std::string>{"Title"});
    // TagLib reads on after it as far as the list goes: whatever it finds there is damaged too.
    ASSERT_FALSE(tags.warnings.empty());
    for (const reader::TagWarning& w : tags.warnings)
        EXPECT_EQ(w.kind, reader::TagWarningKind::kItemDamaged) << w.key;
    EXPECT_EQ(tags.warnings[0].key, "\xC2\xA9" "alb");
}

TEST(TagReader, NumbersAndTheirTotalsCrossAsTheyStand)
{
    const reader::TagRecord tags =
        Read(Atom("trkn", Atom("data", Be32(0) + Be32(0) + std::string("\0\0\0\x0C\0\x0C\0\0", 8))));
    EXPECT_TRUE(tags.track.present);
    EXPECT_EQ(tags.track.number, 12);
    EXPECT_EQ(tags.track.total, 12);
    EXPECT_FALSE(tags.disc.present);
}

// A box tree deep enough to overflow TagLib's recursion costs the tags with a warning,
// never the reader; a tree of ordinary depth keeps them.
TEST(TagReader, BoxesNestedTooDeepLeaveTheTagsOutUnread)
{
    const std::string tagList = TagList(TextItem("\xA9nam", "Title"));
    const struct {
        const char* name;
        std::string file;
        bool read;
    } cases[] = {
        {"udta boxes to the bound", Atom("moov", tagList + Chain({"udta"}, kDeepestAtoms - 1)), true},
        {"udta boxes past the bound", Atom("moov", tagList + Chain({"udta"}, kDeepestAtoms)), false},
        {"100,000 udta boxes", Atom("moov", tagList + Chain({"udta"}, 100000)), false},
        {"track boxes in turn", Atom("moov", tagList + Chain({"trak", "mdia", "minf", "stbl"}, 100000)), false},
        {"meta boxes, each a full box", Atom("moov", tagList + Chain({"meta"}, 100000)), false},
        {"a chain inside the tag list",
         Atom("moov", Atom("udta", Atom("meta", Be32(0) + Atom("ilst", TextItem("\xA9nam", "Title") +
                                                                        Chain({"udta"}, 100000))))),
         false},
        {"a chain at the top level after the movie", Atom("moov", tagList) + Chain({"moof", "traf"}, 100000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const reader::TagRecord tags = ReadFile(c.file);
        if (c.read) {
            EXPECT_EQ(tags.texts[0], std::vector<std::string>{"Title"});
            EXPECT_TRUE(tags.warnings.empty());
            continue;
        }
        EXPECT_TRUE(tags.texts[0].empty());
        ASSERT_EQ(tags.warnings.size(), 1u);
        EXPECT_EQ(tags.warnings[0].kind, reader::TagWarningKind::kUnreadable);
    }
}

} // namespace
