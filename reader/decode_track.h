#pragma once
#include "engine/mp4/mp4ff.h"
#include "reader/records.h"

#include <cstdint>
#include <functional>

// The layout the program's effects chain was built for, from its own probe.
struct ExpectedFormat {
    uint32_t rate = 0;
    uint32_t channels = 0;
};

// Takes each decoded frame as 32-bit samples (count over all channels); false stops the
// decoding.
using SampleSink = std::function<bool(const int32_t* samples, uint32_t count)>;

struct DecodeOutcome {
    bool failed = false;
    reader::FailureCode failure = reader::FailureCode::kNotMp4;
    reader::EndRecord end;
};

// Decodes the AAC track of `file` access unit by access unit: drops the encoder delay,
// trims frames to the sample table's durations, replaces frames the decoder refuses by
// silence of their length, and hands every frame to `sink` in the expected layout.
DecodeOutcome DecodeTrack(mp4ff_t* file, const ExpectedFormat& expected, const SampleSink& sink);
