#include "platform/folders.h"

#include <cerrno>
#include <sys/stat.h>

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

namespace {

// 0 when the folder was made or a folder already holds the name, else the reason.
int MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return 0;
    const int error = errno;
    if (error != EEXIST)
        return error;
    return IsFolder(path) ? 0 : EEXIST;
}

// Cuts components off the end until a folder can be made or exists; the cursor is then
// the end of that folder. Only a missing parent (ENOENT) moves the cursor back.
int FindFirstMissing(const std::string& path, size_t& cursor)
{
    for (;;) {
        const int error = MakeFolder(path.substr(0, cursor));
        if (error != ENOENT)
            return error;
        const size_t sep = cursor == 0 ? std::string::npos : path.find_last_of("/\\", cursor - 1);
        if (sep == std::string::npos || sep == 0)
            return ENOENT;
        cursor = sep;
    }
}

int BuildFolderTree(const std::string& path)
{
    constexpr size_t kPathBuffer = 4095;
    if (path.empty())
        return ENOENT;
    if (path.size() > kPathBuffer)
        return ENAMETOOLONG;
    size_t cursor = path.size();
    if (const int error = FindFirstMissing(path, cursor))
        return error;
    // Every parent exists now: a folder that still cannot be made (a file system that
    // takes no new folders, such as /proc) is a failure, never a reason to go back.
    while (cursor != path.size()) {
        const size_t next = path.find_first_of("/\\", cursor + 1);
        cursor = next == std::string::npos ? path.size() : next;
        if (const int error = MakeFolder(path.substr(0, cursor)))
            return error;
    }
    return 0;
}

} // namespace

bool CreateFolderTree(const std::string& path, int* error)
{
    const int failure = BuildFolderTree(path);
    if (error)
        *error = failure;
    return failure == 0;
}
