#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A helper process started once, which forks further helpers from its own image on
// request: each then costs a fork, not an exec and the loading of its libraries. A forked
// helper is a sibling of the spawner, that is a child of this process, so it is waited
// for, timed out and killed as one started with SpawnProcess.
class ProcessSpawner {
public:
    ProcessSpawner() = default;
    // Closes the spawner's socket, which ends it, and waits for it.
    ~ProcessSpawner();
    ProcessSpawner(const ProcessSpawner&) = delete;
    ProcessSpawner& operator=(const ProcessSpawner&) = delete;

    // Starts a helper with `args` (without argv[0]) from the spawner that runs
    // `program spawnerArgs...`, starting that spawner first when none runs for `program`.
    // Its standard input, output and error are `input` (a regular file), `output` and
    // `error` (each a pipe or a socket); it runs in a process group of its own and holds
    // no other descriptor. Returns its process id, or -1 when the spawner cannot start it:
    // a spawner that failed is ended (one that was found ended is started again once at
    // once, any other by a later call); one that never started is not tried again for
    // that program.
    int Spawn(const std::string& program, const std::vector<std::string>& spawnerArgs,
              const std::vector<std::string>& args, int input, int output, int error);

    // The spawner's process id, or -1 when none runs.
    int SpawnerId() const;

private:
    bool Start(const std::string& program, const std::vector<std::string>& spawnerArgs);
    int Ask(const std::vector<std::string>& args, int input, int output, int error);
    void End();

    mutable std::mutex m_mutex;
    std::string m_program;
    std::string m_refused;
    int m_pid = -1;
    int m_fd = -1;
};

// The spawner's side: answers the requests that come over `socket` (its standard input,
// a socket shared with its parent only) until that closes. Every request is checked: its
// size, its form, exactly three descriptors of the kinds above, arguments that `accept`
// takes. An accepted one is forked; the new process puts its descriptors in place, drops
// every other, and exits with what `run` returns. Returns false when the socket is not
// one shared with the parent.
bool ServeSpawnRequests(int socket, const std::function<bool(const std::vector<std::string>&)>& accept,
                        const std::function<int(const std::vector<std::string>&)>& run);
