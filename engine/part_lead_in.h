#pragma once
#include <cstdint>

// How many source frames before a part's first frame go through the effects as well, so
// that its filters and frequency conversion start settled, as they are in the middle of
// the whole book; their output is dropped before the encoder. A whole number of frames
// at both rates (so that exactly as much is dropped as was added), about a tenth of a
// second, and none before the source's start.
struct LeadIn {
    uint64_t sourceFrames = 0;
    uint64_t outputFrames = 0;
};

LeadIn PartLeadIn(uint64_t first, uint32_t sourceRate, uint32_t outputRate);
