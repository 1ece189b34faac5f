#pragma once
#include <cstdint>

// The confinement a process puts itself in before it reads untrusted bytes.
struct SandboxLimits {
    uint64_t addressSpace = 0; // bytes of virtual memory (RLIMIT_AS)
    uint32_t cpuSeconds = 0;   // RLIMIT_CPU: SIGXCPU at this, SIGKILL a second later
    uint32_t descriptors = 0;  // RLIMIT_NOFILE
    bool receivesDescriptors = false; // may take descriptors over its standard input
};

enum class SandboxResult {
    kFiltered,   // limits set and the system-call filter in force
    kUnfiltered, // limits set; the kernel refused the filter
    kFailed,     // the limits could not be set
};

// No new privileges, the limits (and no file may be written: RLIMIT_FSIZE 0, no core
// file; a write to a file fails instead of raising SIGXFSZ), then a system-call allow-list: reading, mapping memory, writing to the
// descriptors it holds, signalling its own thread, ending. Everything else (a signal to any
// other process or thread among it) ends the process with SIGSYS. The filter holds the
// calling thread's ids: enter it from the thread that goes on to read.
SandboxResult EnterSandbox(const SandboxLimits& limits);
