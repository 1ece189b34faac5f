// A small program to be spawned: `spawner` serves spawn requests whose helpers act out
// their arguments; `quiet` exits without serving.
#include "platform/process_spawner.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Says who the helper is among its relatives, and what it was given to read.
int Report()
{
    int descriptors = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++descriptors;
    // The iterator's own descriptor is listed too.
    --descriptors;
    char input[64] = {};
    const ssize_t n = read(STDIN_FILENO, input, sizeof input - 1);
    const std::string text = std::to_string(getppid()) + " " + std::to_string(getpgrp() == getpid()) + " " +
                             std::to_string(descriptors) + " " + std::string(input, n > 0 ? static_cast<size_t>(n) : 0);
    return write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
}

int Act(const std::vector<std::string>& args)
{
    if (args[0] == "report")
        return Report();
    if (args[0] == "exit")
        return std::atoi(args[1].c_str());
    if (args[0] == "crash")
        std::raise(SIGSEGV);
    for (;;)
        pause();
}

bool Known(const std::vector<std::string>& args)
{
    if (args.size() == 2)
        return args[0] == "exit";
    return args.size() == 1 && (args[0] == "report" || args[0] == "crash" || args[0] == "sleep");
}

} // namespace

// A helper's crash shows as the signal it is, not as a sanitizer's report and exit code.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "handle_segv=0";
}
#endif

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "spawner")
        return 2;
    return ServeSpawnRequests(STDIN_FILENO, Known, Act) ? 0 : 3;
}
