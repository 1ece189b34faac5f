#pragma once
#include "library/file_entry.h"

#include <string>

// Reads a file's audio properties from the MP4 container and the AAC decoder
// configuration, without decoding audio. Fills sampleRate, channels, totalSamples and
// durationSec, or sets unreadable; every failure is silent. Returns false when the
// file could not be probed (the entry is then unreadable).
bool ProbeMediaFile(const std::string& path, FileEntry& entry);
