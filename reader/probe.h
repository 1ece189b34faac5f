#pragma once
#include "reader/mp4/mp4ff.h"
#include "protocol/records.h"

#include <cstdint>
#include <span>

// The audio properties of an MP4 file from its container and its AAC decoder
// configuration, decoding at most a few frames (to tell mono from parametric stereo),
// and the chapters of a book. A part of a book, whose chapters the program has already,
// leaves them out: no chapter list is read and no walk of the sample table made.
reader::ProbeRecord ProbeMp4(mp4ff_t* file, bool chapters = true);

// Opens the container through `callbacks` and probes it.
reader::ProbeRecord ProbeMp4Callbacks(mp4ff_callback_t& callbacks);

// The same probe over a file held in memory.
reader::ProbeRecord ProbeMp4Bytes(std::span<const uint8_t> bytes);
