#pragma once
// Positioned reads through the caller's read and seek callbacks.
#include "reader/mp4/mp4ff.h"

#include <cstddef>
#include <cstdint>

namespace mp4 {

class CallbackStream {
public:
    explicit CallbackStream(const mp4ff_callback_t& callbacks) : m_callbacks(callbacks) {}

    // Reads up to count bytes at offset and returns the count read: fewer only at the
    // end of the file or when the callbacks fail. Short reads of the callback are
    // completed here.
    size_t ReadAt(uint64_t offset, uint8_t* out, size_t count);

    bool ReadExactly(uint64_t offset, uint8_t* out, size_t count)
    {
        return ReadAt(offset, out, count) == count;
    }

    // The file's length in bytes. The callbacks have no size query, so it is found by
    // probing which bytes can be read (a few dozen one-byte reads).
    uint64_t FindLength();

private:
    bool ByteExists(uint64_t offset);

    mp4ff_callback_t m_callbacks;
    // Where the callbacks stand, so that reading on from there needs no seek.
    uint64_t m_position = 0;
    bool m_positionKnown = false;
};

} // namespace mp4
