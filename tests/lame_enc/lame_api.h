#pragma once
#include "engine/encoder_config.h"
#include "engine/encoder_library.h"

// The library's entry points, loaded once per process exactly as the encoder stage
// loads them.
const EncoderEntryPoints& Lame();
