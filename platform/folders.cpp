#include "platform/folders.h"

#include <cerrno>
#include <sys/stat.h>

FolderResult CreateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return FolderResult::Created;
    switch (errno) {
    case EEXIST:
        return FolderResult::AlreadyExists;
    case ENOENT:
        return FolderResult::PathNotFound;
    default:
        return FolderResult::Failed;
    }
}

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

bool CreateFolderTree(const std::string& path)
{
    constexpr size_t kPathBuffer = 4095;
    if (path.empty() || path.size() > kPathBuffer)
        return false;
    std::string work = path;
    const size_t end = work.size();
    size_t cursor = end; // the working copy ends here
    for (;;) {
        const std::string current = work.substr(0, cursor);
        FolderResult result = CreateFolder(current);
        if (result == FolderResult::PathNotFound) {
            size_t sep = cursor == 0 ? std::string::npos : work.find_last_of("/\\", cursor - 1);
            if (sep == std::string::npos || sep == 0)
                return false;
            cursor = sep;
            continue;
        }
        if (result == FolderResult::Failed || (result == FolderResult::AlreadyExists && !IsFolder(current)))
            return false;
        if (cursor == end)
            return true;
        size_t next = work.find_first_of("/\\", cursor + 1);
        cursor = next == std::string::npos ? end : next;
    }
}
