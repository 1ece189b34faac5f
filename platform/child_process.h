#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Helper processes the program starts and ends itself.

// A pipe (read end, write end) or a connected pair of Unix stream sockets; both ends
// close-on-exec. False on failure.
bool MakePipe(int ends[2]);
bool MakeSocketPair(int ends[2]);

// Starts `program` with `args` (without argv[0]) in a process group of its own; its
// standard input, output and error are `input`, `output` and `error`, and no other
// descriptor of ours reaches it (nor our terminal through a standard error of ours).
// Returns the process id, or -1 with errno set.
int SpawnProcess(const std::string& program, const std::vector<std::string>& args, int input, int output,
                 int error);

// Ends the process at once (SIGKILL).
void KillProcess(int pid);

// Waits for the process to end, at most `graceMs` before it is killed; returns its wait
// status, or -1 when it cannot be waited for.
int ReapProcess(int pid, uint32_t graceMs);

// Without waiting: true once the process has ended, with its wait status in `status`
// (-1 when it cannot be waited for, which also counts as ended).
bool ProcessEnded(int pid, int& status);

// How a process ended, in words for a log line: "segmentation fault", "killed",
// "exceeded its CPU time", "exit status 3", ...; empty for a clean exit.
std::string DescribeWaitStatus(int status);

// True when the process exited with `code`.
bool ExitedWith(int status, int code);

// The folder of the running executable, without a trailing separator; empty if unknown.
std::string ExecutableFolder();
