#include "lame_api.h"

#include "platform/shared_library.h"

#include <cstring>

namespace {

template <typename Entry>
Entry Take(void* library, const char* name)
{
    return reinterpret_cast<Entry>(FindSymbol(library, name));
}

LameApi Load()
{
    LameApi api;
    void* library = LoadSharedLibrary("liblame_enc.so");
    api.init = Take<BEINITSTREAM>(library, "beInitStream");
    api.encode = Take<BEENCODECHUNKFLOATS16NI>(library, "beEncodeChunkFloatS16NI");
    api.deinit = Take<BEDEINITSTREAM>(library, "beDeinitStream");
    api.close = Take<BECLOSESTREAM>(library, "beCloseStream");
    api.writeVbrHeader = Take<BEWRITEVBRHEADER>(library, "beWriteVBRHeader");
    api.writeInfoTag = Take<BEWRITEINFOTAG>(library, "beWriteInfoTag");
    return api;
}

} // namespace

const LameApi& Lame()
{
    static const LameApi api = Load();
    return api;
}

BE_CONFIG EngineConfig(uint32_t rate, int channels, uint32_t kbps)
{
    BE_CONFIG config;
    std::memset(&config, 0, sizeof config);
    config.dwConfig = BE_CONFIG_LAME;
    config.dwStructVersion = 1;
    config.dwStructSize = sizeof config;
    config.dwSampleRate = rate;
    config.nMode = channels == 1 ? BE_MP3_MODE_MONO : BE_MP3_MODE_STEREO;
    config.dwBitrate = kbps;
    config.nPreset = -1;
    config.dwMpegVersion = 1;
    config.bWriteVBRHeader = 1;
    config.bNoRes = 1;
    config.nQuality = 0xF609;
    return config;
}
