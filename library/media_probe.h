#pragma once
#include "library/file_entry.h"
#include "protocol/records.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Why a probe found nothing to convert.
enum class ProbeFailure {
    kNone,
    kOpen,           // the file could not be opened (see ProbeStatus::openReason)
    kNotMp4,         // not an MP4 container the reader understands
    kNoAacTrack,     // an MP4 container without an AAC track
    kDecoderRefused, // an AAC configuration the decoder does not take
    kNoAudio,        // an AAC track without a sample
    kStopped,        // the stop flag was raised while probing
    kDamagedTable,   // the AAC track's sample table is damaged
    kTooLarge,       // a box too large to be read into memory
    kReaderFailed,   // the reader process died or fell silent (see ProbeStatus::readerCause)
};

struct ProbeStatus {
    ProbeFailure failure = ProbeFailure::kNone;
    std::string openReason;  // "not a regular file", "No such file or directory", ...
    std::string readerCause; // "segmentation fault", "no answer for 10 seconds", ...
};

// One short phrase: the open reason, "not an MP4 file", "no AAC track", ...
std::string ProbeFailureText(const ProbeStatus& status);

// Reads a file's audio properties from the MP4 container and the AAC decoder
// configuration, without decoding audio, in a reader process (one per probing thread,
// started afresh after a failure). Fills sampleRate, channels, totalSamples and
// durationSec, or sets unreadable; every failure is silent. Returns false when the
// file could not be probed (the entry is then unreadable). Only regular files are read.
// A raised `stop` ends the probe at once; `status` says why a probe failed.
// `chapters`, when given, gets the book's chapters.
bool ProbeMediaFile(const std::string& path, FileEntry& entry, const std::atomic<bool>* stop = nullptr,
                    ProbeStatus* status = nullptr, std::vector<reader::Chapter>* chapters = nullptr);

// Fills the entry from a checked probe record; false (the entry unreadable, `status`
// saying why) for a record of a file that cannot be converted.
bool ApplyProbeRecord(const reader::ProbeRecord& probe, FileEntry& entry, ProbeStatus* status = nullptr);
