/*
 * Takes the place of four system functions by defining them under their own names, and reaches the
 * next definitions through Real. Note turns a descriptor or path into an inode and appends it to
 * one global list, guarded by g_mutex, while g_recording is set. The list and the switch are
 * shared by the whole process, so recorders must not overlap: a new one clears the list, and
 * destroying one ends the recording.
 */
#include "file_events.h"

#include <atomic>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_recording{false};
std::mutex g_mutex;
std::vector<FileEvent> g_events;

void Note(FileEvent::Kind kind, int dir, const char* path)
{
    if (!g_recording.load())
        return;
    struct stat info {};
    // A null path means that dir is itself the file's descriptor. The inode ties a sync by
    // descriptor to a later naming by path, since a rename keeps it.
    const int found = path ? fstatat(dir, path, &info, AT_SYMLINK_NOFOLLOW) : fstat(dir, &info);
    if (found != 0)
        return;
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_events.push_back({kind, info.st_ino});
}

template <typename Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

FileEventRecorder::FileEventRecorder()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_events.clear();
    g_recording.store(true);
}

FileEventRecorder::~FileEventRecorder()
{
    g_recording.store(false);
}

std::vector<FileEvent> FileEventRecorder::Events() const
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_events;
}

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    Note(FileEvent::kSync, fd, nullptr);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    Note(FileEvent::kSync, fd, nullptr);
    return real(fd);
}

extern "C" int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned flags) noexcept
{
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    // Noted before the call, because a successful rename takes oldPath away; a rename that fails
    // is therefore noted too.
    Note(FileEvent::kName, oldDir, oldPath);
    return real(oldDir, oldPath, newDir, newPath, flags);
}

extern "C" int linkat(int oldDir, const char* oldPath, int newDir, const char* newPath, int flags) noexcept
{
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = real(oldDir, oldPath, newDir, newPath, flags);
    // The new name exists only after success, so a failed link leaves no event.
    if (result == 0)
        Note(FileEvent::kName, newDir, newPath);
    return result;
}
