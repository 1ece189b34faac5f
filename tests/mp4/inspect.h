#pragma once
// What the reader makes of an MP4 held in memory, walked the way the engine walks it.
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

struct Inspection {
    bool opened = false;
    int tracks = 0;
    bool config = false;  // the first track has a decoder configuration
    int samples = 0;      // of the first track
    int readable = 0;     // of those, the ones read_sample returns

    bool operator==(const Inspection&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Inspection& i);

Inspection Inspect(const std::string& bytes,
                   uint32_t largestRead = std::numeric_limits<uint32_t>::max());
