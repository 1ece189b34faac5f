#pragma once
#include "lame_enc/blade_enc.h"

#include <optional>

// Checks a caller's record before anything is set up from it: the record kind and size
// first (a record of another kind has other fields at these offsets), then the values
// this library honours.
BE_ERR CheckConfig(const BE_CONFIG* config);

// The MP3 sampling rate: the input rate unless the record asks for resampling.
uint32_t OutputRate(const BE_CONFIG& config);

// The LAME quality (0 best ... 9 fastest) when the record means one: the low byte
// counts only when the high byte is its complement, otherwise LAME keeps its default.
std::optional<int> RequestedQuality(const BE_CONFIG& config);
