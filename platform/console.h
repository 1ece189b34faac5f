#pragma once
#include <atomic>

// The terminal services of the command-line tool.

// True when the stream (1 standard output, 2 standard error) is a terminal.
bool IsTerminal(int stream);

// Columns of the terminal on the stream; 0 when unknown.
int TerminalColumns(int stream);

// Ctrl+C, SIGTERM and SIGHUP only raise a flag (read with Interrupted), so the program
// can stop its work in order. A write past a file-size limit, or to a closed pipe, fails
// with an error instead of ending the process in the middle of a file.
void InstallConsoleSignals();
bool Interrupted();
// The flag itself, for work that checks it on its own (a long probe).
const std::atomic<bool>& InterruptFlag();
// The signal that raised the flag; 0 while none did.
int InterruptSignal();

// Opens each of the descriptors 0, 1 and 2 that is closed on /dev/null, so that no file
// the program opens later takes their place and receives what is meant for the terminal.
// Call first, before anything opens a file.
void OpenStandardDescriptors();
