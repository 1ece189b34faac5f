#include "library/info_cells.h"

#include "library/format_hms.h"
#include "library/media_probe.h"

#include <fstream>

namespace {

bool CanOpenForReading(const std::string& path)
{
    return std::ifstream(path, std::ios::binary).is_open();
}

} // namespace

InfoCells FillInfoCells(const std::string& path, FileEntry& entry)
{
    InfoCells cells;
    if (!CanOpenForReading(path))
        entry.unreadable = 1;
    else
        ProbeMediaFile(path, entry);
    if (entry.channels == 0 || entry.sampleRate == 0 || entry.totalSamples == 0)
        entry.unreadable = 1;
    if (entry.unreadable) {
        cells.unknown = true;
        return cells;
    }
    cells.duration = DurationText(entry.durationSec);
    cells.frequency = FrequencyText(entry.sampleRate);
    cells.channel = ChannelText(entry.channels);
    return cells;
}

std::string DurationText(double durationSec)
{
    const int seconds = static_cast<int>(durationSec);
    return seconds == 0 ? std::string() : FormatHms(seconds);
}

std::string FrequencyText(uint32_t sampleRate)
{
    return std::to_string(sampleRate) + " Hz";
}

std::string ChannelText(uint32_t channels)
{
    switch (channels) {
    case 1: return "1 (Mono)";
    case 2: return "2 (Stereo)";
    default: return std::to_string(channels);
    }
}
