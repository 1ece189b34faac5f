#pragma once
#include <string>
#include <vector>

// The value of one key=value line of ffprobe's output; empty when absent.
std::string ProbeValue(const std::string& probe, const std::string& key);

// True when frame 0 carries "Info" where readers look for a Xing/Info tag: after the
// header and the side information of that MPEG version and channel mode (a CRC is not
// counted: readers and writers alike leave it out of the offset).
bool HasInfoTag(const std::string& path);

// Largest minus smallest audio packet size as ffprobe sees them (1 at most for constant
// bitrate: the padding byte); -1 when ffprobe fails or finds no packets.
int PacketSizeSpread(const std::string& path);

// Peak magnitude of each channel of mpg123's 16-bit decoding; empty when it fails.
std::vector<int> DecodedPeaks(const std::string& path, int channels);

std::vector<unsigned char> ReadFileBytes(const std::string& path);

struct ExpectedMp3 {
    int rate;
    int channels;
    int kbps;
    long samplesPerChannel;
    bool tagged = true;  // false where a frame has no room for the tag
};

// The oracles' verdict on an encoded tone: ffprobe sees Layer III at the rate, channel
// count and a constant bitrate, frame 0 holds the Info tag, and mpg123 decodes it without
// error at the tone's levels, trimmed by the tag to exactly the samples fed (untagged,
// nothing is trimmed but nothing may be missing).
void ExpectCbrTone(const std::string& path, const ExpectedMp3& expected);
