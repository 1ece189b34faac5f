#include "platform/part_file.h"

#include "platform/format_text.h"
#include "platform/rename_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCreateAttempts = 100;
constexpr size_t kTagLength = 6;
constexpr char kSuffix[] = ".part";
constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
// Room left in a file name of 255 bytes for the final name, beside the dot in front and
// ".XXXXXX.part" behind it.
constexpr size_t kNameRoom = 255 - 1 - (1 + kTagLength + kSuffixLength);
constexpr char kTagChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

size_t NameStart(const std::string& path)
{
    return path.find_last_of('/') + 1;
}

std::string RandomTag()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof(kTagChars) - 2);
    std::string tag(kTagLength, ' ');
    for (char& c : tag)
        c = kTagChars[pick(generator)];
    return tag;
}

// The final name, cut where needed so that the part file's name is no longer than the
// longest name a folder takes; the cut never splits a UTF-8 sequence.
std::string PartStem(const std::string& name)
{
    if (name.size() <= kNameRoom)
        return name;
    size_t end = kNameRoom;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

bool Lock(int fd)
{
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void CloseKeepingErrno(int fd)
{
    const int error = errno;
    close(fd);
    errno = error;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file without a name, locked, in folder; -1 where the file system or the kernel has
// no such files.
int LockedNamelessFile(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0 && !Lock(fd)) {
        CloseKeepingErrno(fd);
        return -1;
    }
    return fd;
}

// Gives the nameless file a name; the link through /proc needs no privilege.
bool NameFile(int fd, const std::string& path)
{
    const std::string link = FormatText("/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

int CreateNamedLater(const std::string& folder, const std::string& head, std::string& partPath)
{
    const int fd = LockedNamelessFile(folder);
    if (fd < 0)
        return -1;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string candidate = head + RandomTag() + kSuffix;
        if (NameFile(fd, candidate)) {
            partPath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    CloseKeepingErrno(fd);
    return -1;
}

// Where files cannot be made without a name, the file is visible for a moment before it
// is locked: a sweep that takes it for stale in that moment has removed it (or is about
// to) once the lock is ours, so it is given up and another name drawn.
int CreateThenLock(const std::string& head, std::string& partPath)
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string candidate = head + RandomTag() + kSuffix;
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (Lock(fd) && fstat(fd, &opened) == 0 && lstat(candidate.c_str(), &named) == 0 && SameFile(opened, named)) {
            partPath = candidate;
            return fd;
        }
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// ".<stem>.XXXXXX.part" with a stem of at least one byte and a tag of the drawn kind.
bool IsPartFileName(const std::string& name)
{
    constexpr size_t kTail = 1 + kTagLength + kSuffixLength;
    if (name.size() < 2 + kTail || name.front() != '.' || !name.ends_with(kSuffix))
        return false;
    const size_t dot = name.size() - kTail;
    if (name[dot] != '.')
        return false;
    const std::string tag = name.substr(dot + 1, kTagLength);
    return tag.find_first_not_of(kTagChars) == std::string::npos;
}

// Opened for writing, because where flock is carried by record locks (NFS) an exclusive
// lock needs it; never through a link, never blocking on a FIFO or a device.
bool RemoveIfStale(int dir, const std::string& name)
{
    const int fd = openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat named {};
    const bool stale = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && Lock(fd) &&
                       fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named);
    const bool removed = stale && unlinkat(dir, name.c_str(), 0) == 0;
    close(fd);
    return removed;
}

} // namespace

std::string NumberedName(const std::string& path, int n)
{
    // Only a dot in the file name starts the extension: a dot in a folder name
    // ("/home/me/my.music/mp3") must not move the candidate into another folder.
    const size_t nameStart = NameStart(path);
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    return FormatText("%s (%d)%s", path.substr(0, dot).c_str(), n, path.substr(dot).c_str());
}

PartFile::~PartFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool PartFile::Create(const std::string& finalPath)
{
    const size_t nameStart = NameStart(finalPath);
    const std::string folder = nameStart == 0 ? std::string(".") : finalPath.substr(0, nameStart);
    const std::string head = finalPath.substr(0, nameStart) + "." + PartStem(finalPath.substr(nameStart)) + ".";
    // A random tag per attempt: two runs writing into one folder never fail on a name the
    // other took, they draw another.
    m_fd = CreateNamedLater(folder, head, m_path);
    if (m_fd < 0)
        m_fd = CreateThenLock(head, m_path);
    return m_fd >= 0;
}

FILE* PartFile::OpenStream() const
{
    const int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "w+b");
    if (!stream)
        CloseKeepingErrno(fd);
    return stream;
}

bool PartFile::Sync() const
{
    return fsync(m_fd) == 0;
}

std::string PartFile::Commit(const std::string& finalPath)
{
    std::string candidate = finalPath;
    for (int n = 2; n < INT_MAX; ++n) {
        if (RenamePathNoReplace(m_path, candidate))
            return candidate;
        if (errno != EEXIST)
            return std::string();
        candidate = NumberedName(finalPath, n);
    }
    errno = EEXIST;
    return std::string();
}

bool PartFile::Remove()
{
    return unlink(m_path.c_str()) == 0;
}

size_t SweepStalePartFiles(const std::string& folder)
{
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return 0;
    size_t removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (IsPartFileName(name) && RemoveIfStale(dirfd(listing), name))
            ++removed;
    }
    closedir(listing);
    return removed;
}

size_t SweepStalePartFilesOnce(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> swept;
    // Held through the sweep: another writer into the folder starts its part file only
    // after it, so a sweep never meets a part file of this process (where flock is carried
    // by record locks, which one process does not contend for, it could take it for stale).
    std::lock_guard lock(mutex);
    return swept.insert(folder).second ? SweepStalePartFiles(folder) : 0;
}
