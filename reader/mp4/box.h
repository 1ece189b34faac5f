#pragma once
// ISO base media boxes: headers and the walk over the boxes of a container.
#include "protocol/byte_reader.h"

#include <cstdint>
#include <span>

namespace mp4 {

constexpr uint32_t FourCC(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

struct BoxHeader {
    uint32_t type = 0;
    uint32_t headerSize = 0; // 8, or 16 with a 64-bit size
    uint64_t size = 0;       // the whole box, header included
};

// Decodes the header at the reader's position, where room bytes are left in the parent
// (the file or the containing box); a size of 0 takes all of the room. False when the
// header is cut short, or the box is smaller than its header or larger than the room:
// nothing after such a box can be trusted, so the walk of that level ends there.
bool DecodeBoxHeader(ByteReader& reader, uint64_t room, BoxHeader& header);

struct Box {
    uint32_t type = 0;
    std::span<const uint8_t> payload;
};

// The boxes of a block held in memory (a container's payload), in order.
class BoxWalker {
public:
    explicit BoxWalker(std::span<const uint8_t> block) : m_reader(block) {}

    // False at the end of the block or at the first box that does not fit in it, and
    // false from then on.
    bool Next(Box& box);

private:
    ByteReader m_reader;
    bool m_ended = false;
};

// The first box of the given type in the block.
bool FindBox(std::span<const uint8_t> block, uint32_t type, Box& box);

} // namespace mp4
