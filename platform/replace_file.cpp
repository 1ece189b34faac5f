#include "platform/replace_file.h"

#include "platform/descriptor_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMostLinks = 40;

std::string FolderPart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path once every symbolic link at its end is followed; the target need not exist.
bool FinalTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int links = 0; links < kMostLinks; ++links) {
        char buffer[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), buffer, sizeof buffer);
        if (length < 0)
            return errno == EINVAL || errno == ENOENT; // not a link, or nothing there yet
        if (static_cast<size_t>(length) == sizeof buffer) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string link(buffer, static_cast<size_t>(length));
        target = link.front() == '/' ? link : FolderPart(target) + link;
    }
    errno = ELOOP;
    return false;
}

// The new file gets the old one's permission bits; a first file keeps mkstemp's 0600.
bool WriteNewFile(int fd, const std::string& target, const std::string& text)
{
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    return WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
}

} // namespace

bool ReplaceFileContents(const std::string& path, const std::string& text)
{
    std::string target;
    if (!FinalTarget(path, target))
        return false;
    const size_t slash = target.find_last_of('/');
    std::string temporary = FolderPart(target) + "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool ok = WriteNewFile(fd, target, text);
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    if (ok)
        error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}
