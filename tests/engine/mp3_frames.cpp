/*
 * Walks an MP3 from its first byte, using the length computed from each header to find the next
 * one. The walk stops at the first position without a complete Layer III frame, and what remains
 * there decides whether the file is intact. A file that cannot be opened reads as empty, giving no
 * frames and intact false.
 */
#include "mp3_frames.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct FrameHeader {
    int kbps = 0;
    int rate = 0;
    int channels = 0;
    size_t length = 0;
};

// Layer III only; false for anything else.
bool ParseHeader(const uint8_t* h, FrameHeader& out)
{
    static const int kMpeg1Kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kMpeg2Kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int kRates[3] = {44100, 48000, 32000};
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1)
        return false;
    const int version = (h[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Reserved, free-format and invalid values are refused here, so the rate below is never zero
    // and the length always moves the walk on.
    if (version == 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15)
        return false;
    const bool mpeg1 = version == 3;
    out.kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
    out.rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    out.channels = (h[3] >> 6) == 3 ? 1 : 2;
    // 128 kbit/s at 44100 Hz gives 144000 * 128 / 44100 = 417 bytes, rounded down, or 418 with the
    // padding bit.
    out.length = (mpeg1 ? 144000u : 72000u) * out.kbps / out.rate + ((h[2] >> 1) & 1);
    return true;
}

} // namespace

Mp3Summary ReadMp3Frames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Mp3Summary s;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        FrameHeader h;
        if (!ParseHeader(&bytes[at], h) || at + h.length > bytes.size())
            break;
        if (s.frames == 0) {
            s.rate = h.rate;
            s.channels = h.channels;
            const std::string first(bytes.begin() + at, bytes.begin() + at + h.length);
            s.infoTag = first.find("Info") != std::string::npos || first.find("Xing") != std::string::npos;
        }
        s.bitrates.insert(h.kbps);
        ++s.frames;
        at += h.length;
    }
    // The size is tested first, so the bytes at this position are read only when 128 of them
    // remain.
    const bool id3v1 = bytes.size() - at == 128 && bytes[at] == 'T' && bytes[at + 1] == 'A' && bytes[at + 2] == 'G';
    s.intact = s.frames > 0 && (at == bytes.size() || id3v1);
    return s;
}
