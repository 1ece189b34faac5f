#pragma once
#include "lame_enc/blade_enc.h"

#include <lame/lame.h>

// A LAME encoder set up from a checked record, or null when LAME refuses the settings
// or would change the bitrate or rate it was asked for.
lame_t OpenEncoder(const BE_CONFIG& config);
