#pragma once
#include "lame_enc/blade_enc.h"

#include <atomic>
#include <cstdint>

// What a test asks of the stand-in encoder library and what the library saw. The library
// passes every call on to liblame_enc.so unless a fault is asked for.
struct StandinEncoderControl {
    std::atomic<uint32_t> failChunk{0};    // 1-based chunk call that fails; 0 none
    std::atomic<BE_ERR> chunkError{0};
    std::atomic<BE_ERR> exitError{0};      // what beDeinitStream gives; 0 passes it on
    std::atomic<BE_ERR> tagError{0};       // what the tag step gives after its work; 0 passes it on
    std::atomic<int> tagErrno{0};          // and the errno it leaves then
    std::atomic<int> chunkCalls{0};
    std::atomic<int> deinitCalls{0};
    std::atomic<int> closeCalls{0};
    std::atomic<int> tagCalls{0};          // beWriteInfoTag or beWriteVBRHeader

    void Reset()
    {
        failChunk = 0;
        chunkError = 0;
        exitError = 0;
        tagError = 0;
        tagErrno = 0;
        chunkCalls = 0;
        deinitCalls = 0;
        closeCalls = 0;
        tagCalls = 0;
    }
};

// Exported by the stand-in libraries under this name.
using StandinControlFn = StandinEncoderControl* (*)();
