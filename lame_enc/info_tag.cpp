#include "lame_enc/info_tag.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Sync, version, layer, CRC flag, bitrate and rate; the padding and private bits may
// differ between the placeholder frame and the finished tag frame.
bool SameFrameKind(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    return a.size() >= 4 && b.size() >= 4 && a[0] == b[0] && a[1] == b[1] &&
           (a[2] & 0xFC) == (b[2] & 0xFC);
}

// The named file itself, never what a symbolic link of that name points to, and only a
// regular file: the tag is written over its first bytes.
FILE* OpenForTag(const char* fileName)
{
    const int fd = open(fileName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "r+b") : nullptr;
    if (!file)
        close(fd);
    return file;
}

// Where the first frame starts: after an ID3v2 tag at the start of the file (its
// 10-byte header, its syncsafe size, and a footer when the flags announce one), else 0.
long FirstFrameOffset(FILE* file)
{
    uint8_t header[10];
    if (std::fread(header, 1, sizeof header, file) != sizeof header || header[0] != 'I' || header[1] != 'D' ||
        header[2] != '3')
        return 0;
    long size = 0;
    for (int i = 6; i < 10; ++i)
        size = size << 7 | (header[i] & 0x7F);
    const long footer = (header[5] & 0x10) ? 10 : 0;
    return 10 + size + footer;
}

} // namespace

BE_ERR WriteTagFrame(const char* fileName, const std::vector<uint8_t>& frame)
{
    File file(OpenForTag(fileName), std::fclose);
    if (!file)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const long offset = FirstFrameOffset(file.get());
    std::vector<uint8_t> placeholder(frame.size());
    if (std::fseek(file.get(), offset, SEEK_SET) != 0 ||
        std::fread(placeholder.data(), 1, placeholder.size(), file.get()) != placeholder.size() ||
        !SameFrameKind(placeholder, frame))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    if (std::fseek(file.get(), offset, SEEK_SET) != 0 ||
        std::fwrite(frame.data(), 1, frame.size(), file.get()) != frame.size())
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    return std::fclose(file.release()) == 0 ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_FORMAT_PARAMETERS;
}
