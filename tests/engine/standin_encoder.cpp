/*
 * Each exported function bears the name of a real entry point and looks that name up in
 * liblame_enc.so when it is called, so a loader can take this library for the encoder. Tests reach
 * the one shared control block through StandinControl and set a fault before the calls it is meant
 * for. A chunk or flush fault replaces the real call, whereas a tag fault replaces only the result
 * of a real call already made.
 */
#include "standin_encoder.h"

#include <cerrno>
#include <dlfcn.h>

// A stand-in encoder library for the engine's tests: it fails where a test asks, counts the
// calls, and otherwise hands every call to the real library. Built once with and once
// without beWriteInfoTag.

namespace {

StandinEncoderControl g_control;

template <typename T>
T Real(const char* name)
{
    // RTLD_LOCAL keeps the real symbols out of the global scope, where they would clash with the
    // same names exported here. The static exists once per T and is never closed, so the pointers
    // stay valid.
    static void* library = dlopen("liblame_enc.so", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<T>(dlsym(library, name)) : nullptr;
}

// The real tag step (which releases the stream), then the failure a test asked for.
BE_ERR TagStep(BE_ERR real)
{
    ++g_control.tagCalls;
    if (g_control.tagError == 0)
        return real;
    // Set after the real step has run, so that step cannot overwrite it.
    errno = g_control.tagErrno;
    return g_control.tagError;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) StandinEncoderControl* StandinControl()
{
    return &g_control;
}

__attribute__((visibility("default"))) BE_ERR beInitStream(BE_CONFIG* config, uint32_t* samplesPerChunk,
                                                           uint32_t* outputBufferSize, HBE_STREAM* stream)
{
    return Real<BEINITSTREAM>("beInitStream")(config, samplesPerChunk, outputBufferSize, stream);
}

__attribute__((visibility("default"))) BE_ERR beEncodeChunkFloatS16NI(HBE_STREAM stream, uint32_t samplesPerChannel,
                                                                      float* left, float* right, uint8_t* output,
                                                                      uint32_t* outputBytes)
{
    const int call = ++g_control.chunkCalls;
    // The count starts at 1 and the fault lasts: with failChunk 3, calls 1 and 2 pass and every
    // later one fails until the control is changed.
    if (g_control.failChunk != 0 && static_cast<uint32_t>(call) >= g_control.failChunk) {
        *outputBytes = 0;
        return g_control.chunkError;
    }
    return Real<BEENCODECHUNKFLOATS16NI>("beEncodeChunkFloatS16NI")(stream, samplesPerChannel, left, right, output,
                                                                    outputBytes);
}

__attribute__((visibility("default"))) BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes)
{
    ++g_control.deinitCalls;
    if (g_control.exitError != 0) {
        *outputBytes = 0;
        // The real library never sees this flush, so its stream is still unflushed when a close is
        // passed on.
        return g_control.exitError;
    }
    return Real<BEDEINITSTREAM>("beDeinitStream")(stream, output, outputBytes);
}

__attribute__((visibility("default"))) BE_ERR beCloseStream(HBE_STREAM stream)
{
    ++g_control.closeCalls;
    return Real<BECLOSESTREAM>("beCloseStream")(stream);
}

__attribute__((visibility("default"))) BE_ERR beWriteVBRHeader(const char* mp3FileName)
{
    return TagStep(Real<BEWRITEVBRHEADER>("beWriteVBRHeader")(mp3FileName));
}

#ifndef STANDIN_WITHOUT_INFO_TAG
__attribute__((visibility("default"))) BE_ERR beWriteInfoTag(HBE_STREAM stream, const char* mp3FileName)
{
    return TagStep(Real<BEWRITEINFOTAG>("beWriteInfoTag")(stream, mp3FileName));
}
#endif
}
