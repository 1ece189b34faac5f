#include "batch/parallel_batch.h"
#include "batch/progress_controls.h"
#include "batch/task_feed.h"
#include "batch_harness.h"
#include "listed_files.h"

#include "engine/messages.h"
#include "fixtures.h"
#include "platform/thread.h"
#include "platform/ticks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

// Files converted two at a time on a recorder, the messages pumped on this thread.
struct ParallelRun {
    std::shared_ptr<RecorderView> view = std::make_shared<RecorderView>();
    std::shared_ptr<MessageQueue> queue;
    std::unique_ptr<ParallelBatch> batch;

    ParallelRun(std::vector<CConversionTask> tasks, size_t lanes)
    {
        queue = std::make_shared<MessageQueue>([this](Message& msg) { batch->HandleMessage(msg); });
        batch = std::make_unique<ParallelBatch>(std::move(tasks), lanes, view, queue);
    }

    template <typename Ready>
    bool PumpUntil(Ready ready, uint32_t boundMs = 60000)
    {
        for (const uint32_t start = GetTickCount(); !ready();) {
            if (GetTickCount() - start > boundMs)
                return false;
            queue->Pump(10);
            batch->ShowFigures();
        }
        return true;
    }

    bool RunToEnd()
    {
        batch->Start();
        const bool ended = PumpUntil([this] { return batch->LanesEnded(); });
        while (queue->Pump(0) > 0) {
        }
        batch->Conclude();
        return ended;
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : view->log)
            lines.push_back(line.text);
        return lines;
    }
};

struct ParallelBatchTest : ListedFilesTest {
    std::vector<CConversionTask> Tasks(const std::vector<ListedFile>& files)
    {
        std::vector<CConversionTask> tasks = BuildTasks(files, settings);
        EXPECT_EQ(tasks.size(), files.size());
        return tasks;
    }
};

// The source each task's block of log lines names, in the order the blocks appear; a
// block that names another source before its status line breaks the file's log apart.
std::vector<std::string> SourcesOfBlocks(const std::vector<std::string>& lines)
{
    std::vector<std::string> sources;
    std::string open;
    for (const std::string& line : lines) {
        if (line.rfind("Source:  ", 0) == 0) {
            EXPECT_EQ(open, "") << "a second source inside the block of " << open;
            open = line;
            sources.push_back(line);
        } else if (line.rfind("Converting status: ", 0) == 0) {
            EXPECT_NE(open, "") << "a status line outside any block";
            open.clear();
        }
    }
    return sources;
}

TEST_F(ParallelBatchTest, EveryFileIsConvertedOnceAndTheLogOfEachStaysTogether)
{
    const std::vector<std::pair<std::string, double>> lengths = {
        {"a.mp4", 3.0}, {"b.mp4", 1.0}, {"c.mp4", 2.0}, {"d.mp4", 1.0}, {"e.mp4", 2.5}};
    std::vector<ListedFile> files;
    for (const auto& [name, seconds] : lengths)
        files.push_back(Listed(name, seconds));
    ParallelRun run(Tasks(files), 2);
    ASSERT_EQ(run.batch->Lanes(), 2u);

    ASSERT_TRUE(run.RunToEnd());

    EXPECT_TRUE(run.batch->Finished());
    EXPECT_TRUE(run.batch->ThreadsEnded());
    const std::vector<std::string> lines = run.Lines();
    const std::vector<std::string> blocks = SourcesOfBlocks(lines);
    EXPECT_EQ(std::set<std::string>(blocks.begin(), blocks.end()).size(), 5u) << "one block per file";
    EXPECT_EQ(blocks.size(), 5u);
    EXPECT_EQ(run.view->Count("Converting status: OK."), 5u);
    EXPECT_EQ(run.view->Count("Total time elapsed "), 1u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Finished converting, all done");
    EXPECT_EQ(run.view->Text(IDC_OVERALL_PERCENT), "100.00%");
    EXPECT_EQ(run.view->Text(IDC_FILE_PERCENT), "") << "no single file's figure beside others";

    std::multiset<std::string> converted(run.view->converted.begin(), run.view->converted.end());
    std::multiset<std::string> expected;
    for (const ListedFile& file : files)
        expected.insert(DestinationFor(settings.DesDir, file.name));
    EXPECT_EQ(converted, expected) << "each MP3 reported once";
    for (const auto& [name, seconds] : lengths) {
        const long frames = DecodedMp3Frames(DestinationFor(settings.DesDir, name));
        EXPECT_LT(std::labs(frames - std::lround(seconds * 44100)), 4410) << name;
    }
}

TEST_F(ParallelBatchTest, OneLaneShowsTheFileFiguresAndLogsAsItGoes)
{
    ParallelRun run(Tasks({Listed("one.mp4", 1.0), Listed("two.mp4", 1.0)}), 1);
    ASSERT_TRUE(run.RunToEnd());

    EXPECT_TRUE(run.batch->Finished());
    EXPECT_EQ(run.view->Text(IDC_SOURCE), dir / "two.mp4");
    EXPECT_FALSE(run.view->Text(IDC_FILE_PERCENT).empty());
    EXPECT_EQ(SourcesOfBlocks(run.Lines()),
              (std::vector<std::string>{"Source:  " + dir / "one.mp4" + ".", "Source:  " + dir / "two.mp4" + "."}));
}

TEST_F(ParallelBatchTest, AFailureLetsTheFileInProgressEndAndStartsNoOther)
{
    std::vector<ListedFile> files = {Listed("long.mp4", 8.0), Listed("gone.mp4", 1.0), Listed("c.mp4", 1.0),
                                     Listed("d.mp4", 1.0)};
    std::vector<CConversionTask> tasks = Tasks(files);
    std::filesystem::remove(dir / "gone.mp4");
    ParallelRun run(std::move(tasks), 2);

    ASSERT_TRUE(run.RunToEnd());

    EXPECT_FALSE(run.batch->Finished());
    EXPECT_EQ(run.view->converted, std::vector<std::string>{settings.DesDir + "long.mp3"}) << "the other lane's file ends";
    EXPECT_EQ(run.view->Count("Start a new converting task."), 2u) << "no lane starts another file";
    EXPECT_EQ(run.view->Count("The batch stopped: 3 of 4 files left unconverted."), 1u);
    for (const char* name : {"gone.mp4", "c.mp4", "d.mp4"})
        EXPECT_EQ(run.view->Count("Not converted: " + dir / name), 1u) << name;
    EXPECT_EQ(run.view->Count("Finished converting, all done"), 0u);
    EXPECT_FALSE(std::filesystem::exists(settings.DesDir + "c.mp3"));
}

TEST_F(ParallelBatchTest, CancelStopsEveryLaneAndKeepsTheirLogs)
{
    ParallelRun run(Tasks({Listed("x.mp4", 30.0), Listed("y.mp4", 30.0), Listed("z.mp4", 30.0)}), 2);
    run.batch->Start();
    ASSERT_TRUE(run.PumpUntil([&] {
        const std::string percent = run.view->Text(IDC_OVERALL_PERCENT);
        return !percent.empty() && percent != " 0.00%";
    }));

    run.batch->Cancel();

    EXPECT_EQ(run.view->endResult, 0);
    ASSERT_TRUE(run.PumpUntil([&] { return run.batch->ThreadsEnded(); }, 20000));
    while (run.queue->Pump(0) > 0) {
    }
    run.batch->Conclude();
    EXPECT_FALSE(run.batch->Finished());
    EXPECT_TRUE(run.view->converted.empty());
    EXPECT_EQ(SourcesOfBlocks(run.Lines()).size(), 2u) << "both files' lines are shown";
    EXPECT_EQ(run.view->Count("Source:  " + dir / "z.mp4"), 0u) << "the third file never starts";
    EXPECT_EQ(run.view->Count("The batch stopped"), 0u) << "a cancel is no failure";
    EXPECT_TRUE(std::filesystem::is_empty(settings.DesDir)) << "no shortened MP3 and no part file";
}

// The threads wait at one start gate and are let go together, so their calls really
// overlap: a counter read and written apart would hand some task out twice. How many
// were taken is checked before a single index is looked at.
TEST(TaskFeed, HandsOutEveryTaskOnceAcrossThreadsUntilClosed)
{
    constexpr size_t kTasks = 2000000;
    constexpr size_t kThreads = 4;
    TaskFeed feed{std::vector<CConversionTask>(kTasks)};
    std::vector<std::atomic<uint8_t>> times(kTasks);
    std::atomic<size_t> handedOut{0};
    std::atomic<size_t> waiting{0};
    std::atomic<bool> gate{false};
    std::vector<ThreadHandle> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.push_back(Thread::Create([&] {
            waiting.fetch_add(1, std::memory_order_acq_rel);
            while (!gate.load(std::memory_order_acquire))
                std::this_thread::yield();
            size_t count = 0;
            for (size_t index = 0; feed.Next(index); ++count)
                times[index].fetch_add(1, std::memory_order_relaxed);
            handedOut.fetch_add(count, std::memory_order_acq_rel);
        }));
        threads.back()->Resume();
    }
    for (int waited = 0; waited < 20000 && waiting.load(std::memory_order_acquire) < kThreads; ++waited)
        Sleep(1);
    gate.store(true, std::memory_order_release);
    for (const ThreadHandle& thread : threads)
        ASSERT_TRUE(WaitForThread(thread, 60000));
    ASSERT_EQ(handedOut.load(), kTasks) << "tasks were handed out more than once";
    EXPECT_TRUE(std::all_of(times.begin(), times.end(), [](const auto& n) { return n.load() == 1; }));
    EXPECT_EQ(feed.HandedOut(), kTasks);

    TaskFeed closed(std::vector<CConversionTask>(3));
    size_t index = 0;
    ASSERT_TRUE(closed.Next(index));
    closed.MarkConverted(index);
    closed.Close();
    EXPECT_FALSE(closed.Next(index));
    EXPECT_EQ(closed.Unconverted(), (std::vector<size_t>{1, 2}));
}

} // namespace
