#pragma once
#include "lame_enc/blade_enc.h"

#include <cstdint>
#include <vector>

// Writes a stream's Info/Xing tag frame over the first frame of its finished MP3 file,
// which follows the file's ID3v2 tag when it has one. The file must exist (it is never
// created) and its first frame must be of the same kind as the tag frame, so a wrong name
// cannot damage some other file. On failure errno says why (EINVAL for a file whose first
// frame is not such a frame).
BE_ERR WriteTagFrame(const char* fileName, const std::vector<uint8_t>& frame);
