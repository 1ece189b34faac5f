/*
 * Walks the boxes of a memory block, checking each header against the bytes left before its
 * payload is taken.
 */
#include "reader/mp4/box.h"

namespace mp4 {

bool DecodeBoxHeader(ByteReader& reader, uint64_t room, BoxHeader& header)
{
    uint64_t size = reader.U32();
    header.type = reader.U32();
    header.headerSize = 8;
    if (size == 1) {
        size = reader.U64();
        header.headerSize = 16;
    } else if (size == 0) {
        size = room;
    }
    header.size = size;
    // The lower bound keeps the payload subtraction in Next from wrapping: a size of 4 fails here.
    return reader.ok() && size >= header.headerSize && size <= room;
}

bool BoxWalker::Next(Box& box)
{
    BoxHeader header;
    // The room is measured before the header is read, so it counts the header's bytes, as size
    // does.
    m_ended = m_ended || m_reader.remaining() == 0 ||
              !DecodeBoxHeader(m_reader, m_reader.remaining(), header);
    if (m_ended)
        return false;
    box.type = header.type;
    box.payload = m_reader.Take(header.size - header.headerSize);
    return true;
}

bool FindBox(std::span<const uint8_t> block, uint32_t type, Box& box)
{
    BoxWalker walker(block);
    while (walker.Next(box)) {
        if (box.type == type)
            return true;
    }
    return false;
}

} // namespace mp4
