#pragma once
#include "library/file_entry.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

// Why a probe found nothing to convert.
enum class ProbeFailure {
    kNone,
    kOpen,           // the file could not be opened (see ProbeStatus::openReason)
    kNotMp4,         // not an MP4 container the reader understands
    kNoAacTrack,     // an MP4 container without an AAC track
    kDecoderRefused, // an AAC configuration the decoder does not take
    kNoAudio,        // an AAC track without a sample
    kStopped,        // the stop flag was raised while probing
};

struct ProbeStatus {
    ProbeFailure failure = ProbeFailure::kNone;
    std::string openReason; // "not a regular file", "No such file or directory", ...
};

// One short phrase: the open reason, "not an MP4 file", "no AAC track", ...
std::string ProbeFailureText(const ProbeStatus& status);

// Reads a file's audio properties from the MP4 container and the AAC decoder
// configuration, without decoding audio. Fills sampleRate, channels, totalSamples and
// durationSec, or sets unreadable; every failure is silent. Returns false when the
// file could not be probed (the entry is then unreadable). Only regular files are read.
// A raised `stop` ends the probe at its next read of the file; `status` says why a
// probe failed.
bool ProbeMediaFile(const std::string& path, FileEntry& entry, const std::atomic<bool>* stop = nullptr,
                    ProbeStatus* status = nullptr);

// The same probe over a file held in memory.
bool ProbeMediaBytes(std::span<const uint8_t> bytes, FileEntry& entry, ProbeStatus* status = nullptr);
