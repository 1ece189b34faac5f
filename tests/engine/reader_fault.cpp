// Preloaded into the real reader by the tests (LD_PRELOAD): the moment its system-call
// filter is in force, it does what TONVERA_READER_FAULT names, as code that a file took
// over would: "CALL-parent" or "CALL-PID" sends SIGTERM with CALL (tgkill, tkill, kill,
// sigqueue, pidfd) to the reader's parent or to process PID.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Taken before the reader's main, while it may still ask.
const pid_t g_parent = getppid();

void Signal(std::string_view call, pid_t target)
{
    if (call == "tgkill")
        syscall(SYS_tgkill, target, target, SIGTERM);
    else if (call == "tkill")
        syscall(SYS_tkill, target, SIGTERM);
    else if (call == "kill")
        syscall(SYS_kill, target, SIGTERM);
    else if (call == "sigqueue") {
        siginfo_t info{};
        info.si_signo = SIGTERM;
        info.si_code = SI_QUEUE;
        syscall(SYS_rt_sigqueueinfo, target, SIGTERM, &info);
    } else if (call == "pidfd") {
        const long fd = syscall(SYS_pidfd_open, target, 0);
        syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0);
    }
}

void Fault(const char* fault)
{
    if (!fault)
        return;
    const std::string_view text(fault);
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return;
    const std::string_view target = text.substr(dash + 1);
    Signal(text.substr(0, dash), target == "parent" ? g_parent : static_cast<pid_t>(std::atoi(fault + dash + 1)));
}

} // namespace

// libseccomp's own entry, as its header declares it (a filter context is a void pointer).
extern "C" int seccomp_load(void* const ctx)
{
    using Load = int (*)(void* const);
    static const auto real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "seccomp_load"));
    const int result = real(ctx);
    if (result == 0)
        Fault(std::getenv("TONVERA_READER_FAULT"));
    return result;
}
