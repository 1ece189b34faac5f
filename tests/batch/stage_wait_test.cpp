/*
 * Threads held open by a flag show when WaitForStage gives up and when it goes on waiting,
 * depending on whether the run is running or paused. The last test follows BatchRings through
 * reuse, reset and abandonment. The waits take real time, with a bound of 200 ms where giving up
 * is expected.
 */
#include "batch/batch_rings.h"
#include "batch/stage_wait.h"

#include "engine/conversion_task.h"
#include "platform/ticks.h"

#include <gtest/gtest.h>

namespace {

// A thread that runs until released (or until the test's generous bound).
struct HeldThread {
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    ThreadHandle thread;
    HeldThread()
    {
        // The thread holds its own copy of the shared pointer instead of this, so the flag
        // outlives the struct if the destructor's wait runs out first.
        thread = Thread::Create([r = release] {
            for (uint32_t start = GetTickCount(); !*r && GetTickCount() - start < 20000;)
                Sleep(1);
        });
        thread->Resume();
    }
    ~HeldThread() { *release = true; WaitForThread(thread, 20000); }
};

TEST(WaitForStage, GivesUpAfterItsBoundAndSeesAnEnd)
{
    RunState run;
    run.m_running = true;
    EXPECT_TRUE(WaitForStage(nullptr, run, 0)) << "no thread started";
    HeldThread held;
    EXPECT_FALSE(WaitForStage(held.thread, run, 200));
    *held.release = true;
    EXPECT_TRUE(WaitForStage(held.thread, run, 20000));
}

TEST(WaitForStage, TimePausedDoesNotCountWhileTheBatchRuns)
{
    RunState run;
    run.m_running = true;
    run.m_paused = true;
    HeldThread held;
    // Released only after the waiter has spent several bounds paused.
    ThreadHandle releaser = Thread::Create([r = held.release] { Sleep(800); *r = true; });
    releaser->Resume();
    // The release comes after 800 ms, four times the bound: if paused time counted, this would
    // give up and return false.
    EXPECT_TRUE(WaitForStage(held.thread, run, 200));
    WaitForThread(releaser, 20000);
}

TEST(WaitForStage, PausedTimeCountsOnceTheBatchIsStopped)
{
    RunState run;
    run.m_running = false; // cancelled while paused
    run.m_paused = true;
    HeldThread held;
    EXPECT_FALSE(WaitForStage(held.thread, run, 200));
}

TEST(BatchRings, ResetForTheNextTaskUnlessAThreadWasAbandonedWithThem)
{
    BatchRings rings;
    const StageRings first = rings.Prepare();
    ASSERT_TRUE(first.decode && first.encode) << "missing rings are made";

    const int32_t samples[3] = {1, 2, 3};
    first.decode->Write(samples, 3);
    const StageRings kept = rings.Prepare();
    EXPECT_EQ(kept.decode, first.decode) << "reused";
    EXPECT_EQ(kept.decode->Readable(0), 0u) << "and emptied";

    // Written again after the reset, so the old ring holds 3 values when abandoned; a Prepare that
    // still emptied it would leave 0.
    kept.decode->Write(samples, 3);
    rings.Abandon();
    const StageRings fresh = rings.Prepare();
    EXPECT_NE(fresh.decode, kept.decode);
    EXPECT_NE(fresh.encode, kept.encode);
    EXPECT_EQ(kept.decode->Readable(0), 3u) << "the abandoned thread's ring is left alone";
    EXPECT_EQ(rings.Prepare().decode, fresh.decode) << "the fresh rings are reused afterwards";

    BatchRings other;
    EXPECT_NE(other.Prepare().decode, fresh.decode) << "each batch has rings of its own";
}

} // namespace
