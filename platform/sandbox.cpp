#include "platform/sandbox.h"

#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <span>

namespace {

// The sanitizers reserve terabytes of shadow memory: a sanitizer build keeps the other
// limits and the filter, but not the bound on the address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool Limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit value{soft, hard};
    return setrlimit(resource, &value) == 0;
}

bool SetLimits(const SandboxLimits& limits)
{
    return Limit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1) && Limit(RLIMIT_FSIZE, 0, 0) &&
           Limit(RLIMIT_CORE, 0, 0) && Limit(RLIMIT_NOFILE, limits.descriptors, limits.descriptors) &&
           (kSanitized || Limit(RLIMIT_AS, limits.addressSpace, limits.addressSpace));
}

struct FilterFree {
    void operator()(void* ctx) const { seccomp_release(ctx); }
};

// Why each call is allowed:
constexpr int kAllowed[] = {
    SCMP_SYS(read), SCMP_SYS(pread64),       // the source file and the socket
    SCMP_SYS(write), SCMP_SYS(writev),       // records to the program, messages to stderr
    SCMP_SYS(fstat), SCMP_SYS(newfstatat),   // the length of a source handed over
    SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise), // the allocator
    SCMP_SYS(futex),                         // the C++ runtime's one-time initialisation
    SCMP_SYS(exit), SCMP_SYS(exit_group),    // ending
    SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(getpid), SCMP_SYS(gettid),
    SCMP_SYS(clock_gettime),                 // where the vDSO is not used
};
// Only with a socket of descriptors: taking the next file, and closing it when done.
constexpr int kDescriptorCalls[] = {SCMP_SYS(recvmsg), SCMP_SYS(close)};
// Only in a sanitizer build: its checks of whether memory can be read go through a pipe,
// and before a call that does not return it looks at the signal stack.
constexpr int kSanitizerCalls[] = {SCMP_SYS(pipe2), SCMP_SYS(close), SCMP_SYS(sched_yield), SCMP_SYS(sigaltstack)};

bool Allow(void* ctx, std::span<const int> calls)
{
    for (int call : calls)
        if (seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0) != 0)
            return false;
    return true;
}

// abort() on a failed check signals the calling thread: tgkill reaches that thread of
// this process and nothing else. kill, tkill, rt_sigqueueinfo and the rest are not allowed
// at all, so a process that is taken over cannot signal any other.
bool AllowSignallingItself(void* ctx)
{
    const auto process = static_cast<scmp_datum_t>(getpid());
    const auto thread = static_cast<scmp_datum_t>(gettid());
    return seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 2, SCMP_A0(SCMP_CMP_EQ, process),
                            SCMP_A1(SCMP_CMP_EQ, thread)) == 0;
}

bool LoadFilter(bool receivesDescriptors)
{
    std::unique_ptr<void, FilterFree> ctx(seccomp_init(SCMP_ACT_KILL_PROCESS));
    if (!ctx)
        return false;
    return Allow(ctx.get(), kAllowed) && AllowSignallingItself(ctx.get()) &&
           (!receivesDescriptors || Allow(ctx.get(), kDescriptorCalls)) &&
           (!kSanitized || Allow(ctx.get(), kSanitizerCalls)) && seccomp_load(ctx.get()) == 0;
}

} // namespace

SandboxResult EnterSandbox(const SandboxLimits& limits)
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !SetLimits(limits))
        return SandboxResult::kFailed;
    // A message to a standard error that is a file fails (no file may grow) instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    return LoadFilter(limits.receivesDescriptors) ? SandboxResult::kFiltered : SandboxResult::kUnfiltered;
}
