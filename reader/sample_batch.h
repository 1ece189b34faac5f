#pragma once
#include <cstdint>
#include <vector>

// Gathers decoded frames into samples records of up to kBatchSamples, so that the
// program gets a few large writes instead of two small ones per AAC frame: the pipe's
// wake-ups, not the copying, were the cost of a separate reader.
class SampleBatch {
public:
    // Within the largest samples record the program takes (reader::kMaxFrameSamples).
    static constexpr uint32_t kBatchSamples = 64u << 10;

    explicit SampleBatch(int fd);

    // Adds one frame; sends the batch first when the frame would not fit. False when a
    // send failed.
    bool Add(const int32_t* samples, uint32_t count);
    // Sends what is gathered; false when the send failed.
    bool Flush();

private:
    int m_fd;
    std::vector<int32_t> m_samples;
};
