#pragma once
#include "reader/mp4/mp4ff.h"

#include <cstdint>

// The index of the first track whose decoder configuration FAAD2 accepts as AAC, or -1.
// Shared by the source stage and the media probe so both pick the same track.
int32_t FindAacTrack(mp4ff_t* file);
