/*
 * Collects frames in memory and writes them to the descriptor as one header followed by the raw
 * samples. The caller must call Flush after the last Add, since nothing else sends the remainder.
 */
#include "reader/sample_batch.h"

#include "platform/descriptor_io.h"
#include "protocol/records.h"
#include "reader/standin.h"

static_assert(SampleBatch::kBatchSamples <= reader::kMaxFrameSamples);

SampleBatch::SampleBatch(int fd) : m_fd(fd)
{
    m_samples.reserve(kBatchSamples);
}

bool SampleBatch::Add(const int32_t* samples, uint32_t count)
{
    // Frames of 2048 samples fill a batch exactly at the 32nd; the 33rd sends it first.
    if (m_samples.size() + count > kBatchSamples && !Flush())
        return false;
    // A frame larger than a batch (64 channels with SBR) goes alone.
    if (count > kBatchSamples) {
        m_samples.assign(samples, samples + count);
        return Flush();
    }
    m_samples.insert(m_samples.end(), samples, samples + count);
    return true;
}

bool SampleBatch::Flush()
{
    if (m_samples.empty())
        return true;
    const auto count = static_cast<uint32_t>(m_samples.size());
    const std::vector<uint8_t> header = reader::EncodeSamplesHeader(count);
    bool sent = true;
    for (uint32_t copy = StandInCopies(m_fd); sent && copy > 0; --copy)
        sent = WriteAll(m_fd, header.data(), header.size()) && WriteAll(m_fd, m_samples.data(), count * sizeof(int32_t));
    // Cleared after a failed send too, so those samples are not retried.
    m_samples.clear();
    StandInSamplesSent(m_fd);
    return sent;
}
