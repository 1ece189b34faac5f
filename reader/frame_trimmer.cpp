#include "reader/frame_trimmer.h"

#include <algorithm>

FrameTrimmer::FrameTrimmer(uint32_t frameSize, uint32_t timescale, uint32_t decoderRate, int32_t units)
    : m_frameSize(frameSize), m_tableUsable(timescale == decoderRate), m_units(units)
{
}

FrameTrimmer::Cut FrameTrimmer::Next(int32_t unit, int32_t duration, uint32_t frameSamples, uint32_t channels)
{
    Cut cut;
    // The first unit only primes the decoder.
    const uint32_t dur = unit == 0 ? 0 : static_cast<uint32_t>(duration);
    if (m_useAacLength || !m_tableUsable) {
        cut.count = frameSamples;
    } else {
        cut.count = dur * channels;
        if (cut.count > frameSamples)
            cut.count = frameSamples;
        // Past the start only the end of the stream may be short; a short frame in the
        // first half means the table cannot be trusted.
        if (!m_initial && unit < m_units / 2 && cut.count != frameSamples) {
            cut.durationMismatch = true;
            m_useAacLength = true;
            cut.count = frameSamples;
        }
    }
    if (m_initial && cut.count < m_frameSize * channels && frameSamples > cut.count)
        cut.delay = frameSamples - cut.count;
    if (cut.count > 0)
        m_initial = false;
    return cut;
}

uint32_t FrameTrimmer::Nominal(int32_t unit, int32_t duration) const
{
    if (unit == 0)
        return 0;
    if (!m_tableUsable)
        return m_frameSize;
    return duration < 0 ? 0 : std::min(static_cast<uint32_t>(duration), m_frameSize);
}

uint32_t FrameTrimmer::Refused(int32_t unit, int32_t duration, uint32_t channels)
{
    const uint32_t perChannel = m_useAacLength || !m_tableUsable ? m_frameSize : Nominal(unit, duration);
    const uint32_t count = perChannel * channels;
    if (count > 0)
        m_initial = false;
    return count;
}
