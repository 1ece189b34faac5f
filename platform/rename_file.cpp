#include "platform/rename_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxNameBytes = 255;

// The no-replace flag is refused by file systems that cannot honour it (EINVAL) and by
// kernels without the call (ENOSYS).
bool NoReplaceUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

bool LinkThenUnlink(int dir, const char* oldName, const char* newName)
{
    if (linkat(dir, oldName, dir, newName, 0) != 0)
        return false;
    if (unlinkat(dir, oldName, 0) == 0)
        return true;
    // The old name could not go: take the new one back so the file keeps one name.
    const int error = errno;
    unlinkat(dir, newName, 0);
    errno = error;
    return false;
}

// Both names are taken relative to `dir`.
bool RenameAtNoReplace(int dir, const char* oldName, const char* newName)
{
    if (renameat2(dir, oldName, dir, newName, RENAME_NOREPLACE) == 0)
        return true;
    return NoReplaceUnsupported(errno) && LinkThenUnlink(dir, oldName, newName);
}

} // namespace

bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes)
        return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool RenameFileNoReplace(const std::string& folder, const std::string& oldName, const std::string& newName)
{
    if (!IsPlainFileName(oldName) || !IsPlainFileName(newName)) {
        errno = EINVAL;
        return false;
    }
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool renamed = RenameAtNoReplace(dir, oldName.c_str(), newName.c_str());
    const int error = errno;
    close(dir);
    errno = error;
    return renamed;
}

bool RenamePathNoReplace(const std::string& from, const std::string& to)
{
    return RenameAtNoReplace(AT_FDCWD, from.c_str(), to.c_str());
}
