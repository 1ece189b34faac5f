#pragma once
#include "engine/mp4/mp4ff.h"
#include "reader/records.h"

#include <cstdint>

// Fills probe.chapters and probe.chapterWarnings from the chapters the file gives its
// audio track `track`, on the timeline of the probe's rate and length.
void ReadBookChapters(mp4ff_t* file, int32_t track, reader::ProbeRecord& probe);
