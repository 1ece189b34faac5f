#pragma once
// Big-endian fields of a block held in memory.
#include <cstddef>
#include <cstdint>
#include <span>

namespace mp4 {

// A read past the end fails, and the reader stays failed and exhausted from then on,
// so a run of field reads needs a single ok() check at its end.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    size_t remaining() const { return m_bytes.size() - m_pos; }

    uint8_t U8() { return static_cast<uint8_t>(Field(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Field(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Field(4)); }
    uint64_t U64() { return Field(8); }

    bool Skip(size_t count)
    {
        Take(count);
        return m_ok;
    }

    // The next count bytes; empty (and the reader failed) when fewer are left.
    std::span<const uint8_t> Take(size_t count)
    {
        if (!m_ok || remaining() < count) {
            Fail();
            return {};
        }
        auto part = m_bytes.subspan(m_pos, count);
        m_pos += count;
        return part;
    }

    std::span<const uint8_t> Rest() { return Take(remaining()); }

private:
    uint64_t Field(size_t width)
    {
        uint64_t value = 0;
        for (uint8_t byte : Take(width))
            value = value << 8 | byte;
        return value;
    }

    void Fail()
    {
        m_ok = false;
        m_pos = m_bytes.size();
    }

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace mp4
