#include "batch/active_clock.h"

#include <gtest/gtest.h>

namespace {

// The clock stands still from a pause to the resume and goes on from where it stopped,
// across the wrap of the tick count; a second pause or resume changes nothing.
TEST(ActiveClock, StandsStillWhilePausedAndGoesOnFromThere)
{
    ActiveClock clock;
    const uint32_t start = 0xFFFFF000u;
    EXPECT_EQ(clock.NowAt(start), start);
    clock.PauseAt(start + 1000);
    EXPECT_EQ(clock.NowAt(start + 6000), start + 1000);
    clock.PauseAt(start + 7000);
    clock.ResumeAt(start + 8000);
    EXPECT_EQ(clock.NowAt(start + 9000), start + 2000);
    clock.ResumeAt(start + 9500);
    EXPECT_EQ(clock.NowAt(start + 10000), start + 3000);
    clock.PauseAt(start + 10000);
    clock.ResumeAt(start + 15000);
    EXPECT_EQ(clock.NowAt(start + 16000), start + 4000);
}

} // namespace
