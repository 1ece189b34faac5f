#include "reader/mp4/callback_stream.h"

#include <algorithm>

namespace mp4 {

namespace {

// No real file is this long; the probe for the length stops here.
constexpr uint64_t kLengthLimit = uint64_t(1) << 62;
// Keeps every single request well inside the callback's 32-bit length.
constexpr size_t kLargestRequest = size_t(1) << 30;

} // namespace

size_t CallbackStream::ReadAt(uint64_t offset, uint8_t* out, size_t count)
{
    if (!m_positionKnown || m_position != offset) {
        m_positionKnown = m_callbacks.seek(m_callbacks.user_data, offset) == 0;
        m_position = offset;
        if (!m_positionKnown)
            return 0;
    }
    size_t done = 0;
    while (done < count) {
        const auto request = static_cast<uint32_t>(std::min(count - done, kLargestRequest));
        const uint32_t got = m_callbacks.read(m_callbacks.user_data, out + done, request);
        if (got == 0 || got > request) {
            // Where a failed read leaves the file is up to the callback: seek next time.
            m_positionKnown = false;
            break;
        }
        done += got;
    }
    m_position = offset + done;
    return done;
}

bool CallbackStream::ByteExists(uint64_t offset)
{
    uint8_t byte;
    return ReadAt(offset, &byte, 1) == 1;
}

uint64_t CallbackStream::FindLength()
{
    if (!ByteExists(0))
        return 0;
    // Byte low - 1 exists and byte high - 1 does not, so low <= length < high.
    uint64_t low = 1;
    uint64_t high = uint64_t(1) << 16;
    while (ByteExists(high - 1)) {
        low = high;
        if (high >= kLengthLimit)
            return high;
        high *= 2;
    }
    while (high - low > 1) {
        const uint64_t middle = low + (high - low) / 2;
        (ByteExists(middle - 1) ? low : high) = middle;
    }
    return low;
}

} // namespace mp4
