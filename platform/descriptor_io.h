#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// Reads and writes on descriptors that cross between the program and its reader process.

// Writes every byte, retrying short writes; false on an error. On a pipe, only the reader
// process writes this way: a program that closed its end of the pipe ends it with SIGPIPE.
bool WriteAll(int fd, const void* data, size_t size);

// Reads up to `size` bytes at `offset` without moving the file position, retrying short
// reads; returns the count read, fewer only at the end of the file or on an error.
size_t ReadAt(int fd, uint64_t offset, void* buffer, size_t size);

// The length of the file behind the descriptor, or -1.
int64_t DescriptorLength(int fd);

enum class ReadWait {
    kData,    // at least one byte was read
    kEnd,     // the other side closed
    kSilent,  // no byte came within the bound
    kStopped, // `keepWaiting` said to give up
    kFailed,  // the read failed
};

// Reads up to `size` bytes, waiting at most `silenceMs` for the first one and asking
// `keepWaiting` every 100 ms meanwhile. `got` is the count read.
ReadWait ReadWithin(int fd, void* buffer, size_t size, uint32_t silenceMs, const std::function<bool()>& keepWaiting,
                    size_t& got);

// Passes `fd` over the Unix socket `socket` (with one byte of data); false on failure.
bool SendDescriptor(int socket, int fd);

// The next descriptor passed over `socket`; -1 when the other side closed, sent no
// descriptor, or the call failed. Descriptors that came along beyond the first are closed.
int ReceiveDescriptor(int socket);

void CloseDescriptor(int fd);
