#pragma once
#include "reader/mp4/mp4ff.h"
#include "protocol/records.h"

#include <cstdint>

// Fills probe.chapters and probe.chapterWarnings from the chapters the file gives its
// audio track `track` (whose frames decode to frameLength samples per channel), on the
// timeline of the probe's rate and within the audio the conversion keeps.
void ReadBookChapters(mp4ff_t* file, int32_t track, uint32_t frameLength, reader::ProbeRecord& probe);
