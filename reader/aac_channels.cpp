/*
 * Reads the leading fields of an AAC configuration bit by bit and decides from them whether a
 * stream is really mono. Each field's position depends on the ones before it, so the reads must
 * stay in order, and a short configuration yields a default result with valid false.
 */
#include "reader/aac_channels.h"

namespace {

constexpr uint32_t kParametricStereoObject = 29;

class BitReader {
public:
    BitReader(const unsigned char* bytes, size_t size) : m_bytes(bytes), m_bits(bytes ? size * 8 : 0) {}

    bool Read(unsigned count, uint32_t& value)
    {
        // m_at never passes m_bits, so the subtraction cannot wrap; a refused read changes neither
        // value nor position.
        if (m_bits - m_at < count)
            return false;
        value = 0;
        // Highest bit first: bytes 12 10 read as 5, 4 and 4 bits give 2, 4 and 2.
        for (unsigned i = 0; i < count; ++i, ++m_at)
            value = (value << 1) | ((m_bytes[m_at / 8] >> (7 - m_at % 8)) & 1u);
        return true;
    }

private:
    const unsigned char* m_bytes;
    size_t m_bits;
    size_t m_at = 0;
};

} // namespace

AacChannelConfig ReadAacChannelConfig(const unsigned char* config, size_t size)
{
    BitReader bits(config, size);
    AacChannelConfig out;
    uint32_t frequencyIndex = 0;
    uint32_t skipped = 0;
    if (!bits.Read(5, out.objectType))
        return {};
    // Object type 31 escapes to 32 plus six more bits.
    if (out.objectType == 31) {
        if (!bits.Read(6, out.objectType))
            return {};
        out.objectType += 32;
    }
    // Frequency index 15 is followed by the frequency itself, 24 bits.
    if (!bits.Read(4, frequencyIndex) || (frequencyIndex == 15 && !bits.Read(24, skipped)))
        return {};
    if (!bits.Read(4, out.channelConfiguration))
        return {};
    out.valid = true;
    return out;
}

bool IsPlainMono(const AacChannelConfig& config, bool decoderFoundParametricStereo)
{
    return config.valid && config.channelConfiguration == 1 && config.objectType != kParametricStereoObject &&
           !decoderFoundParametricStereo;
}
