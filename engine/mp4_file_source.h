#pragma once
#include "engine/mp4/mp4ff.h"

#include <atomic>
#include <cstdio>
#include <string>

// The MP4 reader's callback record over a source file opened for binary reading. A file
// that is not a regular one reads as empty.
mp4ff_callback_t Mp4FileCallbacks(FILE* file);

// A source file as the reader's callbacks see it. When `stop` is set, every read comes
// back empty, so a walk through a file of many boxes ends at its next read.
struct Mp4FileInput {
    FILE* file = nullptr;
    const std::atomic<bool>* stop = nullptr;
};

// The callbacks over `input`, which must outlive the reader opened with them.
mp4ff_callback_t Mp4FileCallbacks(Mp4FileInput& input);

// Opens a source for reading: regular files only (a symbolic link to one is fine), so a
// FIFO, a device or a folder fails at once instead of blocking or reading without end.
// Null with `reason` set ("not a regular file", "No such file or directory", ...).
FILE* OpenMp4Source(const std::string& path, std::string& reason);
