/*
 * Loads the encoder library and gathers its entry points into one table, which the encoder stage
 * checks before opening a stream.
 */
#include "engine/encoder_library.h"

#include "engine/conversion_task.h"
#include "platform/shared_library.h"

#include <atomic>

namespace {

// Only the pointer is kept, so the string must outlive every later load.
std::atomic<const char*> g_libraryName{nullptr};

template <typename T>
T Symbol(void* library, const char* name)
{
    return reinterpret_cast<T>(FindSymbol(library, name));
}

} // namespace

void SetEncoderLibraryName(const char* name)
{
    g_libraryName.store(name, std::memory_order_release);
}

void* LoadEncoderLibrary()
{
    // Read once, so the null test and the load see the same name.
    const char* name = g_libraryName.load(std::memory_order_acquire);
    return LoadSharedLibrary(name ? name : kEncoderLibraryName);
}

EncoderEntryPoints FindEncoderEntryPoints(void* library)
{
    EncoderEntryPoints e;
    e.initStream = Symbol<BEINITSTREAM>(library, "beInitStream");
    e.encodeChunk = Symbol<BEENCODECHUNKFLOATS16NI>(library, "beEncodeChunkFloatS16NI");
    e.deinitStream = Symbol<BEDEINITSTREAM>(library, "beDeinitStream");
    e.closeStream = Symbol<BECLOSESTREAM>(library, "beCloseStream");
    e.writeVbrHeader = Symbol<BEWRITEVBRHEADER>(library, "beWriteVBRHeader");
    // Complete ignores this one: when it is null, the encoder stage calls writeVbrHeader instead.
    e.writeInfoTag = Symbol<BEWRITEINFOTAG>(library, "beWriteInfoTag");
    return e;
}
