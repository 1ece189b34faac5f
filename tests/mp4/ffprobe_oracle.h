#pragma once
// ffprobe's view of an MP4 file, the oracle the reader is checked against.
#include <cstdint>
#include <string>
#include <vector>

struct ProbedStream {
    std::string type; // "audio", "video"
    uint32_t timeScale = 0;
    long frames = -1;
    std::vector<uint8_t> extradata;
};

struct ProbedPacket {
    uint32_t duration = 0;
    uint32_t size = 0;
    uint64_t position = 0;
};

// Every stream in file order (stream i is the file's track i); empty when ffprobe failed.
std::vector<ProbedStream> ProbeStreams(const std::string& path);

// The packets of one stream in decoding order.
std::vector<ProbedPacket> ProbePackets(const std::string& path, int stream);
