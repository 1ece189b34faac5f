#include "platform/part_file.h"

#include "platform/format_text.h"
#include "platform/rename_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

constexpr int kCreateAttempts = 100;
// Room left in a file name of 255 bytes for the final name, beside the dot in front and
// ".XXXXXX.part" behind it.
constexpr size_t kNameRoom = 255 - 1 - 12;

size_t NameStart(const std::string& path)
{
    return path.find_last_of('/') + 1;
}

std::string RandomTag()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof(kChars) - 2);
    std::string tag(6, ' ');
    for (char& c : tag)
        c = kChars[pick(generator)];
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

int CreatePartFile(const std::string& finalPath, std::string& partPath)
{
    const size_t nameStart = NameStart(finalPath);
    const std::string head = finalPath.substr(0, nameStart) + "." + PartStem(finalPath.substr(nameStart)) + ".";
    // A random tag per attempt: two runs writing into one folder never fail on a name the
    // other took, they draw another.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string candidate = head + RandomTag() + ".part";
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            partPath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

std::string CommitPartFile(const std::string& partPath, const std::string& finalPath)
{
    std::string candidate = finalPath;
    for (int n = 2; n < INT_MAX; ++n) {
        if (RenamePathNoReplace(partPath, candidate))
            return candidate;
        if (errno != EEXIST)
            return std::string();
        candidate = NumberedName(finalPath, n);
    }
    errno = EEXIST;
    return std::string();
}

bool RemovePartFile(const std::string& partPath)
{
    return unlink(partPath.c_str()) == 0;
}
