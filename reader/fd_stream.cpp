#include "reader/fd_stream.h"

#include "platform/descriptor_io.h"

#include <algorithm>
#include <limits>

FdStream::FdStream(int fd) : m_fd(fd), m_length(static_cast<long>(DescriptorLength(fd)))
{
}

TagLib::ByteVector FdStream::readBlock(unsigned long length)
{
    if (m_length < 0 || m_position >= m_length)
        return {};
    // No block TagLib asks for here is near 1 GiB; the cap keeps the count in range.
    const auto wanted = static_cast<unsigned int>(
        std::min<unsigned long>({length, static_cast<unsigned long>(m_length - m_position), 1ul << 30}));
    TagLib::ByteVector block(wanted, '\0');
    const size_t got = ReadAt(m_fd, static_cast<uint64_t>(m_position), block.data(), wanted);
    block.resize(static_cast<unsigned int>(got));
    m_position += static_cast<long>(got);
    return block;
}

void FdStream::seek(long offset, Position p)
{
    const long base = p == Beginning ? 0 : p == Current ? m_position : length();
    // A position before the start is refused, as a file refuses it.
    if (offset < 0 && -offset > base)
        return;
    m_position = offset > std::numeric_limits<long>::max() - base ? std::numeric_limits<long>::max() : base + offset;
}
