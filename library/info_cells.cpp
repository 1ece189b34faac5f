/*
 * Turns one probe of a file into the texts of its list row. FillInfoCells has ProbeMediaFile fill
 * the entry, then checks that there is audio to convert; a failure leaves the entry marked and the
 * cells empty, otherwise the three text functions format the entry's numbers.
 */
#include "library/info_cells.h"

#include "library/format_hms.h"
#include "library/media_probe.h"

#include <cmath>

namespace {

// A probe that read the configuration can still find nothing to convert.
ProbeFailure EmptyAudio(const FileEntry& entry)
{
    if (entry.channels == 0 || entry.sampleRate == 0)
        return ProbeFailure::kDecoderRefused;
    return entry.totalSamples == 0 ? ProbeFailure::kNoAudio : ProbeFailure::kNone;
}

} // namespace

InfoCells FillInfoCells(const std::string& path, FileEntry& entry, const std::atomic<bool>* stop, ProbeStatus* status)
{
    InfoCells cells;
    ProbeStatus probed;
    if (ProbeMediaFile(path, entry, stop, &probed, &cells.chapters))
        probed.failure = EmptyAudio(entry);
    if (probed.failure != ProbeFailure::kNone)
        entry.unreadable = 1;
    if (status)
        *status = probed;
    if (entry.unreadable) {
        cells.unknown = true;
        // The probe may have filled in chapters before EmptyAudio turned the file down.
        cells.chapters.clear();
        return cells;
    }
    cells.duration = DurationText(entry.durationSec);
    cells.frequency = FrequencyText(entry.sampleRate);
    cells.channel = ChannelText(entry.channels);
    return cells;
}

std::string DurationText(double durationSec)
{
    // Rounds to the nearest second: 0.4 gives an empty text, 0.5 gives 00:00:01.
    const int seconds = static_cast<int>(std::lround(durationSec));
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
