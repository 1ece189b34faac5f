#pragma once
#include "reader/mp4/mp4ff.h"

#include <cstdint>

// A source file as the MP4 reader's callbacks see it: positioned reads on a descriptor,
// ending at the length the file had when it was handed over. A device has no length and
// so reads as empty instead of without end.
struct FdInput {
    int fd = -1;
    uint64_t length = 0;
    uint64_t position = 0;
};

FdInput MakeFdInput(int fd);

// The callbacks over `input`, which must outlive the reader opened with them.
mp4ff_callback_t FdCallbacks(FdInput& input);
