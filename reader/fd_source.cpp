/*
 * Serves the MP4 reader's read and seek callbacks from a descriptor. The position lives in
 * FdInput, which both callbacks reach through user_data.
 */
#include "reader/fd_source.h"

#include "platform/descriptor_io.h"

#include <algorithm>

namespace {

uint32_t ReadCallback(void* user, void* buffer, uint32_t length)
{
    auto* input = static_cast<FdInput*>(user);
    // Seeking accepts any position, so this check also keeps the subtraction below from wrapping.
    if (input->position >= input->length)
        return 0;
    const uint64_t wanted = std::min<uint64_t>(length, input->length - input->position);
    const size_t got = ReadAt(input->fd, input->position, buffer, static_cast<size_t>(wanted));
    // Advances by what was actually read, so a short read leaves the position right after its last
    // byte.
    input->position += got;
    return static_cast<uint32_t>(got);
}

uint32_t SeekCallback(void* user, uint64_t position)
{
    static_cast<FdInput*>(user)->position = position;
    return 0;
}

} // namespace

FdInput MakeFdInput(int fd)
{
    const int64_t length = DescriptorLength(fd);
    return FdInput{fd, length > 0 ? static_cast<uint64_t>(length) : 0, 0};
}

mp4ff_callback_t FdCallbacks(FdInput& input)
{
    mp4ff_callback_t callbacks{};
    callbacks.read = ReadCallback;
    callbacks.seek = SeekCallback;
    callbacks.user_data = &input;
    return callbacks;
}
