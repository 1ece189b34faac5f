#pragma once
#include <cstdint>

// The record the file list keeps for each listed file. `unreadable` stays the first
// field: the report list reads the first 32-bit word of a row's data to flag the row.
struct FileEntry {
    int32_t unreadable = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint64_t totalSamples = 0; // counted over all channels
    double sizeMB = 0.0;
    double durationSec = 0.0;
};
