#pragma once

// How the reader process ends when it ends on its own. A signal (a crash, a limit
// overrun, a forbidden call) shows as such in the program's wait status instead.
inline constexpr int kReaderDone = 0;
inline constexpr int kReaderUsage = 2;        // called without a mode it knows
inline constexpr int kReaderNotConfined = 3;  // the limits could not be set
inline constexpr int kReaderOutOfMemory = 4;  // an allocation failed within its address space
inline constexpr int kReaderFault = 5;        // any other failure inside the reader

// The reader's name beside the program's executables.
inline constexpr const char* kReaderProgram = "tonvera-reader";
