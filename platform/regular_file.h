#pragma once
#include <cstdio>
#include <string>

// Why a file could not be opened for reading.
struct OpenFailure {
    int error = 0;           // the errno value of the failed call
    bool notRegular = false; // opened, but a FIFO, a device, a socket or a folder
};

// Opens a file for reading only when it is a regular file; a symbolic link to one is fine.
// Anything else is refused at once: a FIFO is opened without waiting for a writer and a
// device is never read, so neither can block or stream without end. The descriptor is
// close-on-exec. Returns the descriptor, or -1 with `failure` set.
int OpenRegularFile(const std::string& path, OpenFailure& failure);

// The same for buffered binary reading; null with `failure` set.
FILE* OpenRegularFileStream(const std::string& path, OpenFailure& failure);

// "not a regular file", or the system's text of the error ("No such file or directory").
std::string OpenFailureText(const OpenFailure& failure);
