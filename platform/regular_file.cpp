/*
 * Opens a path first and judges the descriptor afterwards, so the file that was checked is the
 * very one the caller reads, even if the path is renamed meanwhile.
 */
#include "platform/regular_file.h"

#include "platform/system_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const std::string& path, OpenFailure& failure)
{
    failure = {};
    // Non-blocking, so that opening a FIFO returns at once; the mode is checked before
    // a single byte is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        failure.error = errno;
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // Saved before close, which may overwrite errno.
        failure.error = errno;
        close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        failure.notRegular = true;
        close(fd);
        return -1;
    }
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
    // O_NONBLOCK is dropped.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        failure.error = errno;
        close(fd);
        return -1;
    }
    return fd;
}

FILE* OpenRegularFileStream(const std::string& path, OpenFailure& failure)
{
    const int fd = OpenRegularFile(path, failure);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "rb");
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    if (!file) {
        failure.error = errno;
        close(fd);
    }
    return file;
}

std::string OpenFailureText(const OpenFailure& failure)
{
    // Tested first because error stays 0 in this case.
    if (failure.notRegular)
        return "not a regular file";
    return SystemErrorText(failure.error);
}
