/*
 * Decides whether a caller's encoder record can be honoured, and derives the output rate and
 * quality from it. CheckConfig returns at the first rule broken. OutputRate supplies the rate that
 * picks the bitrate table, so both helpers read the record without changing it.
 */
#include "lame_enc/config_check.h"

#include "lame_enc/bitrate_table.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<uint32_t, 9> kMpegRates = {8000,  11025, 12000, 16000, 22050,
                                                24000, 32000, 44100, 48000};

template <size_t N>
bool Contains(const std::array<uint32_t, N>& table, uint32_t value)
{
    return std::find(table.begin(), table.end(), value) != table.end();
}

bool BitrateFitsRate(uint32_t kbps, uint32_t rate)
{
    const std::span<const uint32_t> allowed = LayerIIIBitrates(rate);
    return std::find(allowed.begin(), allowed.end(), kbps) != allowed.end();
}

} // namespace

BE_ERR CheckConfig(const BE_CONFIG* config)
{
    if (config->dwConfig != BE_CONFIG_LAME)
        return BE_ERR_INVALID_FORMAT;
    if (config->dwStructSize < sizeof(BE_CONFIG))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;

    const uint32_t inRate = config->dwSampleRate;
    const uint32_t outRate = OutputRate(*config);
    // Must precede the bitrate check: LayerIIIBitrates gives a table for any number, even 0.
    if (!Contains(kMpegRates, inRate) || !Contains(kMpegRates, outRate))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // The output rate decides: 44100 Hz resampled to 22050 may use 160 kbit/s, but 192 is refused.
    if (!BitrateFitsRate(config->dwBitrate, outRate))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    if (config->nMode < BE_MP3_MODE_STEREO || config->nMode > BE_MP3_MODE_MONO)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // Constant bitrate only: a VBR request must not quietly come out as CBR.
    if (config->bEnableVBR)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    return BE_ERR_SUCCESSFUL;
}

uint32_t OutputRate(const BE_CONFIG& config)
{
    return config.dwReSampleRate ? config.dwReSampleRate : config.dwSampleRate;
}

std::optional<int> RequestedQuality(const BE_CONFIG& config)
{
    // 0xFD02 gives low 2 and high 0xFD, which is 0xFF - 2, so quality 2; a zeroed field gives
    // nullopt.
    const int low = config.nQuality & 0xFF;
    const int high = config.nQuality >> 8;
    if (high != 0xFF - low)
        return std::nullopt;
    return low;
}
