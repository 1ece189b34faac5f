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

// A second descriptor read while ReadWithin waits, so that its writer never blocks on it:
// each chunk that arrives goes to `take`; `ended` is set once it is closed or fails.
struct DrainedDescriptor {
    int fd = -1;
    std::function<void(const char* bytes, size_t size)> take;
    bool ended = false;
};

// Reads up to `size` bytes, waiting at most `waitMs` on the wall clock for the first one
// and asking `keepWaiting` every 100 ms meanwhile; `side`, when given and not ended, is
// drained meanwhile (what comes on it counts for nothing here). `got` is the count read.
ReadWait ReadWithin(int fd, void* buffer, size_t size, uint32_t waitMs, const std::function<bool()>& keepWaiting,
                    size_t& got, DrainedDescriptor* side = nullptr);

// Reads what `side` holds until it is closed or empty, at most `most` bytes, without
// waiting; for the descriptor of a process that has ended.
void DrainEnded(DrainedDescriptor& side, size_t most);

// Passes `fd` over the Unix socket `socket`, with `number` (32 bits) as the data that
// comes with it; false on failure.
bool SendDescriptor(int socket, int fd, uint32_t number = 0);
// Sends `size` bytes of `data` in one message with `count` descriptors attached.
bool SendWithDescriptors(int socket, const void* data, size_t size, const int* fds, size_t count);

// The next descriptor passed over `socket`, its number in `number` when given; -1 when
// the other side closed, sent no descriptor or no whole number, or the call failed.
// Descriptors that came along beyond the first are closed.
int ReceiveDescriptor(int socket, uint32_t* number = nullptr);

void CloseDescriptor(int fd);
