#pragma once
// A stand-in for the system's fsync, fdatasync, renameat2 and linkat in this executable:
// while a recorder lives, each call is noted with the file it concerns, in order, and then
// handed on to the system's own.
#include <sys/types.h>

#include <vector>

struct FileEvent {
    enum Kind { kSync, kName } kind;
    ino_t inode;
};

class FileEventRecorder {
public:
    FileEventRecorder();
    ~FileEventRecorder();
    FileEventRecorder(const FileEventRecorder&) = delete;
    FileEventRecorder& operator=(const FileEventRecorder&) = delete;

    std::vector<FileEvent> Events() const;
};
