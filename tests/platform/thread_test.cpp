#include "platform/thread.h"
#include "platform/ticks.h"

#include <gtest/gtest.h>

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
