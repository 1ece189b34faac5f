// The reader's tag path on hand-made atom trees: what it takes, what it leaves out.
#include "reader/tag_reader.h"

#include <gtest/gtest.h>
#include <taglib/tbytevectorstream.h>

#include <string>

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

// A file of nothing but its tag list.
reader::TagRecord Read(const std::string& items)
{
    const std::string file = Atom("moov", Atom("udta", Atom("meta", Be32(0) + Atom("ilst", items))));
    TagLib::ByteVector bytes(file.data(), static_cast<unsigned int>(file.size()));
    TagLib::ByteVectorStream stream(bytes);
    return ReadMp4Tags(stream);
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

} // namespace
