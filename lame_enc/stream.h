#pragma once
#include <lame/lame.h>

#include <cstdint>
#include <mutex>
#include <vector>

// One encoding stream behind a handle. Its lock serialises the calls on one handle, so
// a close on one thread cannot pull the encoder from under an encode on another.
struct Stream {
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { CloseEncoder(); }

    void CloseEncoder()
    {
        if (encoder)
            lame_close(encoder);
        encoder = nullptr;
    }

    std::mutex lock;
    lame_t encoder = nullptr;
    uint32_t channels = 0;
    uint32_t samplesPerChunk = 0;   // over all channels
    uint32_t outputBufferSize = 0;  // what the caller was told to allocate
    bool flushed = false;
    bool closed = false;
    bool tagWritten = false;
    // The finished stream's tag frame, taken at close so the encoder can go at once.
    std::vector<uint8_t> tagFrame;
};
