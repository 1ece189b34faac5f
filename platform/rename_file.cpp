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

bool LinkThenUnlink(int dir, const std::string& oldName, const std::string& newName)
{
    if (linkat(dir, oldName.c_str(), dir, newName.c_str(), 0) != 0)
        return false;
    if (unlinkat(dir, oldName.c_str(), 0) == 0)
        return true;
    // The old name could not go: take the new one back so the file keeps one name.
    unlinkat(dir, newName.c_str(), 0);
    return false;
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
    if (!IsPlainFileName(oldName) || !IsPlainFileName(newName))
        return false;
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool renamed = renameat2(dir, oldName.c_str(), dir, newName.c_str(), RENAME_NOREPLACE) == 0;
    if (!renamed && NoReplaceUnsupported(errno))
        renamed = LinkThenUnlink(dir, oldName, newName);
    close(dir);
    return renamed;
}
