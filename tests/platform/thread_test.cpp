#include "platform/thread.h"
#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <atomic>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

TEST(Thread, BodyStartsOnlyOnResumeAndWaitSeesTheEnd)
{
    std::atomic<bool> ran{false};
    ThreadHandle t = Thread::Create([&] { ran = true; });
    Sleep(20);
    EXPECT_FALSE(ran) << "created suspended";
    t->Resume();
    EXPECT_TRUE(WaitForThread(t, 10000));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(WaitForThread(nullptr, 0));
}

TEST(Thread, AnOverdueThreadIsAbandonedButKeepsWhatItOwns)
{
    std::atomic<bool> release{false};
    auto owned = std::make_shared<int>(42);
    std::weak_ptr<int> watch = owned;
    ThreadHandle t = Thread::Create([&release, owned] {
        while (!release)
            Sleep(1);
    });
    owned.reset();
    t->Resume();
    EXPECT_FALSE(WaitForThread(t, 50));
    t.reset(); // the caller lets go; the running body still holds its state
    EXPECT_FALSE(watch.expired());
    release = true;
    for (uint32_t start = GetTickCount(); !watch.expired() && GetTickCount() - start < 10000;)
        Sleep(1);
    EXPECT_TRUE(watch.expired()) << "what the body held is freed once it ends";
}

TEST(Thread, AnExceptionNeverEscapesTheBody)
{
    ThreadHandle t = Thread::Create([] { throw 1; });
    t->Resume();
    EXPECT_TRUE(WaitForThread(t, 10000));
}

} // namespace

#if defined(__x86_64__)
namespace {

// Whether the calling thread's upper vector halves are in use (XINUSE bit 2), or -1
// where the processor cannot tell.
__attribute__((target("xsave"))) int UpperHalvesInUse()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) || !(eax & (1u << 2)))
        return -1;
    return (_xgetbv(1) >> 2) & 1;
}

// Plain code around the instruction: the compiler would clear the state again when
// leaving a function built for the newer instruction set.
void UseUpperHalves()
{
    asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
}

} // namespace

// A thread started by one whose upper vector halves are in use (as the window thread's
// are after drawing) starts with them clear: otherwise the encoder's older-style vector
// code on it runs markedly slower.
TEST(Thread, ABodyStartsWithTheUpperVectorHalvesClear)
{
    if (!__builtin_cpu_supports("avx") || UpperHalvesInUse() < 0)
        GTEST_SKIP() << "the processor cannot show its vector state";
    std::atomic<int> inUse{-1};
    UseUpperHalves();
    ASSERT_EQ(UpperHalvesInUse(), 1);
    auto thread = Thread::Create([&] { inUse = UpperHalvesInUse(); });
    thread->Resume();
    ASSERT_TRUE(WaitForThread(thread, 10000));
    EXPECT_EQ(inUse.load(), 0);
}
#endif
