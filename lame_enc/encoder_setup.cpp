/*
 * Turns a configuration record into a LAME encoder ready for samples. Under one process-wide lock,
 * OpenEncoder creates the encoder, ApplyConfig copies the record into it, and lame_init_params
 * makes the settings take effect. The result is then compared with the request, and the caller
 * owns the encoder that is returned.
 */
#include "lame_enc/encoder_setup.h"

#include "lame_enc/config_check.h"

#include <cstdarg>
#include <mutex>

namespace {

// A library must not write to the host program's terminal.
void Silent(const char*, va_list) {}

MPEG_mode LameMode(int32_t mode)
{
    switch (mode) {
    case BE_MP3_MODE_MONO:
        return MONO;
    case BE_MP3_MODE_JSTEREO:
        return JOINT_STEREO;
    case BE_MP3_MODE_DUALCHANNEL:
        return DUAL_CHANNEL;
    // Also takes any unknown mode; CheckConfig refuses those beforehand.
    default:
        return STEREO;
    }
}

void ApplyConfig(lame_t lame, const BE_CONFIG& config)
{
    lame_set_errorf(lame, Silent);
    lame_set_debugf(lame, Silent);
    lame_set_msgf(lame, Silent);

    // This is the input channel count, so a mono stream expects one channel of samples, not a
    // stereo pair to mix down.
    lame_set_num_channels(lame, config.nMode == BE_MP3_MODE_MONO ? 1 : 2);
    lame_set_mode(lame, LameMode(config.nMode));
    lame_set_in_samplerate(lame, static_cast<int>(config.dwSampleRate));
    lame_set_out_samplerate(lame, static_cast<int>(OutputRate(config)));
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, static_cast<int>(config.dwBitrate));
    lame_set_bWriteVbrTag(lame, config.bWriteVBRHeader ? 1 : 0);
    lame_set_disable_reservoir(lame, config.bNoRes ? 1 : 0);
    lame_set_error_protection(lame, config.bCRC ? 1 : 0);
    lame_set_copyright(lame, config.bCopyright ? 1 : 0);
    lame_set_original(lame, config.bOriginal ? 1 : 0);
    lame_set_extension(lame, config.bPrivate ? 1 : 0);
    lame_set_strict_ISO(lame, config.bStrictIso ? 1 : 0);
    if (const auto quality = RequestedQuality(config))
        lame_set_quality(lame, *quality);
}

} // namespace

lame_t OpenEncoder(const BE_CONFIG& config)
{
    // LAME fills tables that all its encoders share while it sets one up, without a lock:
    // files that start at once take turns here.
    static std::mutex setup;
    std::lock_guard lock(setup);
    lame_t lame = lame_init();
    if (!lame)
        return nullptr;
    ApplyConfig(lame, config);
    // LAME can succeed yet settle on another bitrate or rate, so both are read back; this works
    // only after lame_init_params.
    const bool accepted = lame_init_params(lame) >= 0 &&
                          lame_get_brate(lame) == static_cast<int>(config.dwBitrate) &&
                          lame_get_out_samplerate(lame) == static_cast<int>(OutputRate(config));
    if (!accepted) {
        // The caller sees only null, so the refused encoder must be freed here.
        lame_close(lame);
        return nullptr;
    }
    return lame;
}
