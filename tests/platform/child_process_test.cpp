/*
 * Runs short shell commands through SpawnProcess and checks what ProcessEnded reports before a
 * child ends, after it ends and once it has been reaped. Since ProcessEnded does not wait, the
 * tests poll it through EndsWithin, which leaves the wait status for the checks that follow.
 */
#include "platform/child_process.h"
#include "platform/ticks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

int Spawn(const std::vector<std::string>& args)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const int pid = SpawnProcess("/bin/sh", args, null, null, null);
    close(null);
    return pid;
}

// Polls as a window's timer would; false when the bound passes first.
bool EndsWithin(int pid, int& status, uint32_t boundMs)
{
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps past zero
    // between the two readings.
    for (const uint32_t start = GetTickCount(); GetTickCount() - start < boundMs; Sleep(5)) {
        if (ProcessEnded(pid, status))
            return true;
    }
    return false;
}

} // namespace

TEST(ProcessEnded, TellsTheExitStatusWithoutWaiting)
{
    const int pid = Spawn({"-c", "exit 3"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, status, 60000));
    EXPECT_TRUE(ExitedWith(status, 3));
}

TEST(ProcessEnded, ARunningProcessHasNotEnded)
{
    const int pid = Spawn({"-c", "sleep 60"});
    ASSERT_GT(pid, 0);
    int status = 0;
    EXPECT_FALSE(ProcessEnded(pid, status));
    KillProcess(pid);
    ASSERT_TRUE(EndsWithin(pid, status, 60000));
    EXPECT_EQ(DescribeWaitStatus(status), "killed");
    // Reaped: there is nothing left to wait for.
    EXPECT_TRUE(ProcessEnded(pid, status));
    EXPECT_EQ(status, -1);
}
