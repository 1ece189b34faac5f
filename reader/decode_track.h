#pragma once
#include "reader/mp4/mp4ff.h"
#include "protocol/records.h"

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

// A part of the audio in sample frames, counted from the first frame the conversion keeps;
// end excluded.
struct FrameRange {
    uint64_t first = 0;
    uint64_t end = UINT64_MAX;
};

// Access units decoded ahead of a range's first frame, so that the decoder's overlap and
// SBR state are what they are in a decode of the whole track. FAAD2 needs two, for AAC-LC
// and for its SBR filter banks alike; the rest is room for SBR data that refers back
// further. Noise substitution (PNS) draws from a generator that has run through the
// whole track before, so those bands alone differ (as noise of the same level).
inline constexpr int32_t kSettlingUnits = 8;

// Decodes the AAC track of `file` access unit by access unit: drops the encoder delay,
// trims frames to the sample table's durations, replaces frames the decoder refuses by
// silence of their length, and hands every frame to `sink` in the expected layout. Of a
// range, only its frames are handed on: decoding starts kSettlingUnits before the unit
// holding its first frame and ends with the unit holding its last.
DecodeOutcome DecodeTrack(mp4ff_t* file, const ExpectedFormat& expected, const SampleSink& sink,
                          const FrameRange& range = {});
