#include "lame_enc/blade_enc.h"

#include <unistd.h>

// An encoder library whose encoding never returns: the stage that calls it stops
// answering, as one stuck in a system call would. Everything else succeeds.

extern "C" {

__attribute__((visibility("default"))) BE_ERR beInitStream(BE_CONFIG*, uint32_t* samplesPerChunk,
                                                           uint32_t* outputBufferSize, HBE_STREAM* stream)
{
    *samplesPerChunk = 2304;
    *outputBufferSize = 16384;
    *stream = 1;
    return BE_ERR_SUCCESSFUL;
}

__attribute__((visibility("default"))) BE_ERR beEncodeChunkFloatS16NI(HBE_STREAM, uint32_t, float*, float*, uint8_t*,
                                                                      uint32_t*)
{
    for (;;)
        sleep(3600);
}

__attribute__((visibility("default"))) BE_ERR beDeinitStream(HBE_STREAM, uint8_t*, uint32_t* outputBytes)
{
    *outputBytes = 0;
    return BE_ERR_SUCCESSFUL;
}

__attribute__((visibility("default"))) BE_ERR beCloseStream(HBE_STREAM)
{
    return BE_ERR_SUCCESSFUL;
}

__attribute__((visibility("default"))) BE_ERR beWriteVBRHeader(const char*)
{
    return BE_ERR_SUCCESSFUL;
}

__attribute__((visibility("default"))) BE_ERR beWriteInfoTag(HBE_STREAM, const char*)
{
    return BE_ERR_SUCCESSFUL;
}
}
