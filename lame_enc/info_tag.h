#pragma once
#include "lame_enc/blade_enc.h"

#include <cstdint>
#include <vector>

// Writes a stream's Info/Xing tag frame over the first frame of its finished MP3 file.
// The file must exist (it is never created) and must begin with a frame of the same
// kind as the tag frame, so a wrong name cannot damage some other file. On failure errno
// says why (EINVAL for a file that does not begin with such a frame).
BE_ERR WriteTagFrame(const char* fileName, const std::vector<uint8_t>& frame);
