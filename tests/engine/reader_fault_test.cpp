// The real reader, taken over once its filter is in force (a preloaded library plays the
// file's code), signals neither the program nor any other process: the call ends the
// reader, its file fails with the cause, and the program goes on.
#include "conversion_harness.h"
#include "signal_counter.h"

#include "platform/child_process.h"
#include "temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// Environment variables the readers started while it is in scope inherit.
class ReaderEnvironment {
public:
    ReaderEnvironment(const std::string& preload, const std::string& fault)
    {
        setenv("LD_PRELOAD", preload.c_str(), 1);
        setenv("TONVERA_READER_FAULT", fault.c_str(), 1);
    }
    ~ReaderEnvironment()
    {
        unsetenv("LD_PRELOAD");
        unsetenv("TONVERA_READER_FAULT");
    }
};

bool StillRunning(int pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

TEST(ReaderFault, AReaderTakenOverSignalsNoOtherProcess)
{
    if (kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer's runtime must be the first library a process loads, before any preloaded one";
    TempDir dir;
    const std::string source = MarkedSource(dir / "tone.mp4", "nothing to see");
    const std::string preload = ExecutableFolder() + "/libreader_fault.so";
    const int other = SpawnProcess("/bin/sleep", {"600"}, 0, 1, 2);
    ASSERT_GT(other, 0);
    SignalCounter terms;
    for (const char* call : {"tgkill", "tkill", "kill", "sigqueue", "pidfd"}) {
        for (const std::string& target : {std::string("parent"), std::to_string(other)}) {
            const std::string fault = std::string(call) + "-" + target;
            SCOPED_TRACE(fault);
            ConversionHarness harness;
            auto task = harness.Task(source, dir / "tone.mp3", 2, 44100);
            {
                // A reader is forked by a spawner that keeps the environment it started
                // with: a new one takes this fault.
                const ReaderEnvironment environment(preload, fault);
                EndReaderSpawner();
                ASSERT_TRUE(harness.Run(task));
            }
            EXPECT_FALSE(harness.Outcome().converted);
            EXPECT_EQ(harness.LinesAt(LogError),
                      std::vector<std::string>{"File Error: reading " + source +
                                               " stopped the decoder (a forbidden system call); the file was not converted"});
        }
    }
    EXPECT_EQ(terms.Received(), 0) << "the program got no signal";
    EXPECT_TRUE(StillRunning(other)) << "the other process got no signal";
    KillProcess(other);
    ReapProcess(other, 0);

    EndReaderSpawner();
    ConversionHarness harness;
    auto task = harness.Task(source, dir / "tone.mp3", 2, 44100);
    ASSERT_TRUE(harness.Run(task));
    EXPECT_TRUE(harness.Outcome().converted) << "the next file converts";
    EXPECT_TRUE(task->OutputKept());
}

} // namespace
