#pragma once
#include "library/file_entry.h"
#include "library/media_probe.h"

#include <atomic>

#include <cstdint>
#include <string>
#include <vector>

// The texts the file list shows for a probed file: the Duration, Frequency and Channel
// cells, or "Unknown" (in red) in the Type cell when the file cannot be converted.
struct InfoCells {
    std::string duration;
    std::string frequency;
    std::string channel;
    bool unknown = false;
    std::vector<reader::Chapter> chapters; // the book's chapters; empty for a file without any
};

inline constexpr const char* kUnknownTypeText = "Unknown";

// Probes the file into the entry and gives the cell texts. A file that cannot be opened
// for reading, or whose probe finds no channels, no frequency or no samples, is
// marked unreadable and gets empty cells; `status` then says why. A raised `stop` ends
// a long probe early (the file is then unreadable).
InfoCells FillInfoCells(const std::string& path, FileEntry& entry, const std::atomic<bool>* stop = nullptr,
                        ProbeStatus* status = nullptr);

// Empty for a duration below one second.
std::string DurationText(double durationSec);
std::string FrequencyText(uint32_t sampleRate);
std::string ChannelText(uint32_t channels);
