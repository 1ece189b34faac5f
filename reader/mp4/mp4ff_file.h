#pragma once
// What an opened file holds, shared by the parts of the reader that answer for it.
#include "reader/mp4/callback_stream.h"
#include "reader/mp4/movie.h"

#include <cstdint>
#include <vector>

struct mp4ff_t {
    explicit mp4ff_t(const mp4ff_callback_t& callbacks) : stream(callbacks) {}

    mp4::CallbackStream stream;
    std::vector<mp4::Track> tracks;
    std::vector<uint8_t> neroChapters; // the payload of the moov's udta/chpl box
};
