#pragma once
#include "lame_enc/blade_enc.h"

// The encoder library's entry points, looked up by name in the loaded library.
struct EncoderEntryPoints {
    BEINITSTREAM initStream = nullptr;
    BEENCODECHUNKFLOATS16NI encodeChunk = nullptr;
    BEDEINITSTREAM deinitStream = nullptr;
    BECLOSESTREAM closeStream = nullptr;
    BEWRITEVBRHEADER writeVbrHeader = nullptr;
    BEWRITEINFOTAG writeInfoTag = nullptr; // optional

    bool Complete() const { return initStream && encodeChunk && deinitStream && closeStream && writeVbrHeader; }
};

// Null when the library cannot be loaded. Each call loads it again; it is never unloaded.
void* LoadEncoderLibrary();

EncoderEntryPoints FindEncoderEntryPoints(void* library);

// Points the load at another name (tests); nullptr restores kEncoderLibraryName.
void SetEncoderLibraryName(const char* name);
