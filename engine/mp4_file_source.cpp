#include "engine/mp4_file_source.h"

#include <sys/types.h>

namespace {

uint32_t ReadCallback(void* user, void* buffer, uint32_t length)
{
    return static_cast<uint32_t>(std::fread(buffer, 1, length, static_cast<FILE*>(user)));
}

uint32_t SeekCallback(void* user, uint64_t position)
{
    return static_cast<uint32_t>(fseeko(static_cast<FILE*>(user), static_cast<off_t>(position), SEEK_SET));
}

} // namespace

mp4ff_callback_t Mp4FileCallbacks(FILE* file)
{
    mp4ff_callback_t callbacks{};
    callbacks.read = ReadCallback;
    callbacks.seek = SeekCallback;
    callbacks.user_data = file;
    return callbacks;
}
