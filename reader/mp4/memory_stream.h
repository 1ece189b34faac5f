#pragma once
// Read and seek callbacks over an MP4 file held in memory, for opening the reader on
// bytes that are not a file on disk.
#include "reader/mp4/mp4ff.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace mp4 {

struct MemoryStream {
    std::span<const uint8_t> bytes;
    uint64_t position = 0;
    // A read returns at most this many bytes, as a pipe or a network file may.
    uint32_t largestRead = std::numeric_limits<uint32_t>::max();

    mp4ff_callback_t Callbacks()
    {
        mp4ff_callback_t callbacks{};
        callbacks.read = &Read;
        callbacks.seek = &Seek;
        callbacks.user_data = this;
        return callbacks;
    }

private:
    static uint32_t Read(void* user, void* buffer, uint32_t length)
    {
        auto* self = static_cast<MemoryStream*>(user);
        const uint64_t left = self->bytes.size() - std::min<uint64_t>(self->position, self->bytes.size());
        const auto count = static_cast<uint32_t>(std::min<uint64_t>({length, left, self->largestRead}));
        if (count > 0)
            std::memcpy(buffer, self->bytes.data() + self->position, count);
        self->position += count;
        return count;
    }

    // Like a file, a position past the end is accepted and reads nothing there.
    static uint32_t Seek(void* user, uint64_t position)
    {
        static_cast<MemoryStream*>(user)->position = position;
        return 0;
    }
};

} // namespace mp4
