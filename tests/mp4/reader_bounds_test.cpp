/*
 * Checks the box decoder, the box walk and the sample table directly on small byte vectors,
 * without opening a file through the reader. Helpers build big-endian boxes, and the tests then
 * enlarge a size or lower a limit by a few bytes to find where acceptance ends. A header's room
 * and the file's size are handed in as plain numbers, so the bytes they speak of need not be
 * present.
 */
#include "reader/mp4/box.h"
#include "reader/mp4/sample_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes 64 bits so that a size_t sum can be passed as it is; only the low 32 bits are written,
// highest byte first.
void Be32(Bytes& out, uint64_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The array of five accepts a four-letter literal with its terminator, which is not copied. The
// size counts the 8 header bytes as well: a payload of 3 gives 11.
Bytes Box(const char (&type)[5], const Bytes& payload)
{
    Bytes out;
    Be32(out, 8 + payload.size());
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A full box's payload: version and flags 0, then the 32-bit fields.
Bytes Full(std::initializer_list<uint32_t> fields)
{
    Bytes out;
    Be32(out, 0);
    for (uint32_t f : fields)
        Be32(out, f);
    return out;
}

struct HeaderCase {
    const char* name;
    Bytes header;
    // Bytes left for the box, counted from the start of its header.
    uint64_t room;
    bool accepted;
    uint64_t size;
};

TEST(Mp4Bounds, ABoxHeaderIsTakenOnlyWhenTheBoxFitsItsRoom)
{
    // A 32-bit size of 1 means that the real size follows the type in 8 bytes. The header is then
    // 16 bytes long, so a size of 12 is too small. The 64-bit size that is too large is 2^32,
    // whose low half is 0: both halves must count.
    const HeaderCase cases[] = {
        {"exactly its room", {0, 0, 0, 24, 'f', 'r', 'e', 'e'}, 24, true, 24},
        {"one byte larger than its room", {0, 0, 0, 25, 'f', 'r', 'e', 'e'}, 24, false, 0},
        {"a 64-bit size larger than its room", {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 1, 0, 0, 0, 0}, 4096, false, 0},
        {"a 64-bit size within its room", {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 32}, 32, true, 32},
        {"size 0 takes the room", {0, 0, 0, 0, 'm', 'd', 'a', 't'}, 100, true, 100},
        {"smaller than its own header", {0, 0, 0, 7, 'f', 'r', 'e', 'e'}, 100, false, 0},
        {"a 64-bit size smaller than its header", {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 12}, 100, false, 0},
        {"a header cut short", {0, 0, 0, 24, 'f', 'r'}, 24, false, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        mp4::ByteReader reader(c.header);
        mp4::BoxHeader header;
        EXPECT_EQ(mp4::DecodeBoxHeader(reader, c.room, header), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(header.size, c.size);
        }
    }
}

TEST(Mp4Bounds, TheWalkOfALevelEndsAtABoxLargerThanItsRoom)
{
    Bytes block = Box("free", {1, 2, 3});
    // Built as 16 bytes, then made to claim 25, while 24 are left: its own 16 and the 8 of the
    // empty box after it.
    Bytes tooLarge = Box("moov", Bytes(8, 0));
    const Bytes after = Box("free", {});
    // Claims one byte more than is left of the block, the box after it included.
    tooLarge[3] += static_cast<uint8_t>(after.size() + 1);
    block.insert(block.end(), tooLarge.begin(), tooLarge.end());
    block.insert(block.end(), after.begin(), after.end());

    mp4::BoxWalker walker(block);
    mp4::Box box;
    ASSERT_TRUE(walker.Next(box));
    EXPECT_EQ(box.type, mp4::FourCC("free"));
    EXPECT_EQ(box.payload.size(), 3u);
    EXPECT_FALSE(walker.Next(box)) << "the box that does not fit is refused";
    EXPECT_FALSE(walker.Next(box)) << "nothing after it is trusted";
    EXPECT_FALSE(mp4::FindBox(block, mp4::FourCC("moov"), box));
}

// Three samples of 100 bytes in one chunk at offset 1000.
Bytes ThreeSampleTable()
{
    // One size of 100 for 3 samples; from chunk 1 on, 3 samples per chunk; one chunk at 1000; 3
    // samples lasting 1024 each.
    Bytes stbl;
    for (const Bytes& b : {Box("stsz", Full({100, 3})), Box("stsc", Full({1, 1, 3, 1})), Box("stco", Full({1, 1000})),
                           Box("stts", Full({1, 3, 1024}))})
        stbl.insert(stbl.end(), b.begin(), b.end());
    return stbl;
}

TEST(Mp4Bounds, ASampleThatEndsPastTheFileIsNotLocated)
{
    const Bytes stbl = ThreeSampleTable();
    mp4::SampleTable cut;
    // Loading succeeds although the media would run to 1300: the end of the file is checked for
    // each sample when it is located.
    ASSERT_TRUE(cut.Load(stbl, 1250));
    mp4::SampleLocation where;
    ASSERT_TRUE(cut.Locate(1, where));
    EXPECT_EQ(where.offset, 1100u);
    EXPECT_EQ(where.size, 100u);
    EXPECT_FALSE(cut.Locate(2, where)) << "bytes 1200 to 1300 of a file of 1250";
    EXPECT_EQ(cut.Duration(2), 1024) << "its duration is still known";

    mp4::SampleTable whole;
    ASSERT_TRUE(whole.Load(stbl, 1300));
    ASSERT_TRUE(whole.Locate(2, where)) << "a sample may end exactly at the end of the file";
    EXPECT_EQ(where.offset, 1200u);
    EXPECT_FALSE(whole.Locate(3, where));
}

} // namespace
