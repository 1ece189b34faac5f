#pragma once
#include "lame_enc/blade_enc.h"

// The library's entry points, taken by name from liblame_enc.so as the engine takes them.
struct LameApi {
    BEINITSTREAM init = nullptr;
    BEENCODECHUNKFLOATS16NI encode = nullptr;
    BEDEINITSTREAM deinit = nullptr;
    BECLOSESTREAM close = nullptr;
    BEWRITEVBRHEADER writeVbrHeader = nullptr;
    BEWRITEINFOTAG writeInfoTag = nullptr;

    bool Complete() const
    {
        return init && encode && deinit && close && writeVbrHeader && writeInfoTag;
    }
};

// Loaded once per process; every pointer is null when the library or a name is missing.
const LameApi& Lame();

// The record as the encoder stage fills it: CBR, no resampling, Info tag, no reservoir.
BE_CONFIG EngineConfig(uint32_t rate, int channels, uint32_t kbps);
