/*
 * Lets the MP4 reader read and seek in a stdio stream through its callback record. The record's
 * user pointer is either the stream itself or an Mp4FileInput, so each builder must pair it with
 * the callbacks that cast to that type. Whether the file may be read is settled once, when the
 * record is built.
 */
#include "engine/mp4_file_source.h"

#include "platform/regular_file.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace {

uint32_t ReadCallback(void* user, void* buffer, uint32_t length)
{
    // Counts bytes, since the item size is 1; fewer than asked for means the end of the file or an
    // error.
    return static_cast<uint32_t>(std::fread(buffer, 1, length, static_cast<FILE*>(user)));
}

uint32_t SeekCallback(void* user, uint64_t position)
{
    // 0 on success; the -1 of a failed seek becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(fseeko(static_cast<FILE*>(user), static_cast<off_t>(position), SEEK_SET));
}

// A file that is not a regular one gives the reader nothing: a device would never end.
uint32_t ReadNothing(void*, void*, uint32_t)
{
    return 0;
}

bool IsRegular(FILE* file)
{
    struct stat info {};
    // The null test must come first, because fileno needs an open stream.
    return file && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

uint32_t ReadInputCallback(void* user, void* buffer, uint32_t length)
{
    const auto* input = static_cast<const Mp4FileInput*>(user);
    // The reader sees a stop as the end of the file. Relaxed order is enough, as the flag guards
    // no other data.
    if (input->stop && input->stop->load(std::memory_order_relaxed))
        return 0;
    return ReadCallback(input->file, buffer, length);
}

uint32_t SeekInputCallback(void* user, uint64_t position)
{
    return SeekCallback(static_cast<const Mp4FileInput*>(user)->file, position);
}

} // namespace

mp4ff_callback_t Mp4FileCallbacks(FILE* file)
{
    mp4ff_callback_t callbacks{};
    callbacks.read = IsRegular(file) ? ReadCallback : ReadNothing;
    callbacks.seek = SeekCallback;
    callbacks.user_data = file;
    return callbacks;
}

mp4ff_callback_t Mp4FileCallbacks(Mp4FileInput& input)
{
    mp4ff_callback_t callbacks{};
    // The file must already be set in the input: a null one gets ReadNothing for good.
    callbacks.read = IsRegular(input.file) ? ReadInputCallback : ReadNothing;
    callbacks.seek = SeekInputCallback;
    callbacks.user_data = &input;
    return callbacks;
}

FILE* OpenMp4Source(const std::string& path, std::string& reason)
{
    OpenFailure failure;
    FILE* file = OpenRegularFileStream(path, failure);
    // The reason is written only on failure; otherwise the caller's string is left as it was.
    if (!file)
        reason = OpenFailureText(failure);
    return file;
}
