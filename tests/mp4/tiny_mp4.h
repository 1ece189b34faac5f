#pragma once
// Small MP4 files built byte by byte, with one AAC track whose samples are filled with
// known bytes, so that each case can bend exactly one thing about them.
#include <cstdint>
#include <string>
#include <vector>

struct TinyMp4 {
    std::vector<uint32_t> sizes = {5, 7, 6, 9};
    std::vector<uint32_t> durations = {1024, 1024, 1024, 1024};
    std::vector<uint32_t> chunks = {2, 2}; // samples in each chunk, chunks back to back
    bool constantSize = false;             // one stsz size for all (sizes must agree)
    bool wideOffsets = false;              // co64 in place of stco
    bool moovFirst = true;
    bool largeSizes = false;               // 64-bit sizes on moov and mdat
    bool lastBoxSizeZero = false;          // the last top-level box runs to the end of file
                                           // (not with largeSizes)
    bool mdhdVersion1 = false;
    bool longDescriptorLengths = false;    // descriptor lengths in the four-byte form
    bool fragmented = false;               // an mvex box in the moov
    std::string entryType = "mp4a";
    uint32_t timeScale = 44100;
    std::vector<uint8_t> config = {0x12, 0x10}; // AAC LC, 44100 Hz, stereo
};

std::string BuildTinyMp4(const TinyMp4& layout);

// Every byte of sample i is this value.
inline uint8_t SampleFill(int sample)
{
    return static_cast<uint8_t>(sample + 1);
}

// Overwrites the big-endian 32- or 64-bit field lying fieldOffset bytes into the first
// box of the given type (the offset counts from the start of its header).
void PatchField32(std::string& file, const char* type, size_t fieldOffset, uint32_t value);
void PatchField64(std::string& file, const char* type, size_t fieldOffset, uint64_t value);
