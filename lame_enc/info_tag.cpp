#include "lame_enc/info_tag.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    FILE* file = fdopen(fd, "r+b");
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

// 0, or the errno value of what failed (EINVAL for a file that is not this stream's).
int OverwriteFirstFrame(FILE* file, const std::vector<uint8_t>& frame)
{
    const long offset = FirstFrameOffset(file);
    std::vector<uint8_t> placeholder(frame.size());
    if (std::fseek(file, offset, SEEK_SET) != 0)
        return errno;
    if (std::fread(placeholder.data(), 1, placeholder.size(), file) != placeholder.size())
        return std::ferror(file) ? errno : EINVAL;
    if (!SameFrameKind(placeholder, frame))
        return EINVAL;
    if (std::fseek(file, offset, SEEK_SET) != 0 || std::fwrite(frame.data(), 1, frame.size(), file) != frame.size())
        return errno;
    return 0;
}

} // namespace

BE_ERR WriteTagFrame(const char* fileName, const std::vector<uint8_t>& frame)
{
    FILE* file = OpenForTag(fileName);
    if (!file)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    const int error = OverwriteFirstFrame(file, frame);
    // Closing writes the frame; a failure there is the write's failure.
    if (std::fclose(file) != 0 && error == 0)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    if (error == 0)
        return BE_ERR_SUCCESSFUL;
    errno = error;
    return BE_ERR_INVALID_FORMAT_PARAMETERS;
}
