#pragma once

// The terminal services of the command-line tool.

// True when the stream (1 standard output, 2 standard error) is a terminal.
bool IsTerminal(int stream);

// Columns of the terminal on the stream; 0 when unknown.
int TerminalColumns(int stream);

// Ctrl+C only raises a flag (read with Interrupted), so the program can stop its work in
// order. A write past a file-size limit, or to a closed pipe, fails with an error
// instead of ending the process in the middle of a file.
void InstallConsoleSignals();
bool Interrupted();
