/*
 * Small generated files are converted on one or two lanes against a recorder, and the tests read
 * what it kept: log lines, captions, texts, outcomes and converted paths. A run is built from
 * tasks, started, and pumped on the test's own thread, because posted messages reach the batch
 * through the queue's handler. Once the lanes have ended, the queue is drained before Conclude, so
 * that the closing lines follow what the lanes posted. Two further tests leave the batch out and
 * drive LaneView and TaskFeed directly.
 */
#include "batch/lane_view.h"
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
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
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
        // The batch needs the queue and the queue's handler needs the batch, so the handler
        // reaches it through this and must not run before the next statement has set it. The
        // captured pointer also ties the run to its address: after a move the queue would still
        // call into the old object.
        queue = std::make_shared<MessageQueue>([this](Message& msg) { batch->HandleMessage(msg); });
        batch = std::make_unique<ParallelBatch>(std::move(tasks), lanes, view, queue);
    }

    // Checks ready before pumping, so a condition that already holds returns true without a
    // message handled. The unsigned difference stays right when the tick count wraps: a start of
    // 0xFFFFFFF0 and a count of 0x10 give 32 ms.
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
        return Finish();
    }

    // Pumps until every lane ended, then concludes.
    bool Finish()
    {
        const bool ended = PumpUntil([this] { return batch->LanesEnded(); });
        // The last lane may end with messages still queued; they are handled until Pump(0) reports
        // none, so that Conclude does not run ahead of them. This happens after a timeout too.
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
        // One task per file is expected, which holds without chapter splitting; the book test
        // calls BuildTasks itself, since one entry gives three tasks there.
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
    // Holds the source line of the block being read and is empty between blocks. A block still
    // open at the end is accepted, so a file cancelled midway needs no status line to be counted.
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
    // Five distinct names and five blocks in all: together they rule out a file logged twice as
    // well as a missing one.
    EXPECT_EQ(std::set<std::string>(blocks.begin(), blocks.end()).size(), 5u) << "one block per file";
    EXPECT_EQ(blocks.size(), 5u);
    EXPECT_EQ(run.view->Count("Converting status: OK."), 5u);
    EXPECT_EQ(run.view->Count("Total time elapsed "), 1u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Finished converting, all done");
    EXPECT_EQ(run.view->Text(IDC_OVERALL_PERCENT), "100.00%");
    EXPECT_EQ(run.view->Text(IDC_FILE_PERCENT), "") << "no single file's figure beside others";

    // Multisets, because two lanes may finish the files in any order while a path reported twice
    // must still show as a difference.
    std::multiset<std::string> converted(run.view->converted.begin(), run.view->converted.end());
    std::multiset<std::string> expected;
    for (const ListedFile& file : files)
        expected.insert(DestinationFor(settings.DesDir, file.name));
    EXPECT_EQ(converted, expected) << "each MP3 reported once";
    for (const auto& [name, seconds] : lengths) {
        const long frames = DecodedMp3Frames(DestinationFor(settings.DesDir, name));
        // The length may be off by less than 4410 frames, a tenth of a second at 44.1 kHz: b.mp4
        // at 1.0 s has to give 39691 to 48509 frames.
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
    // The first file must still be converting when the other lane meets the missing one, hence its
    // 8 seconds against 1 for the rest.
    std::vector<ListedFile> files = {Listed("long.mp4", 8.0), Listed("gone.mp4", 1.0), Listed("c.mp4", 1.0),
                                     Listed("d.mp4", 1.0)};
    std::vector<CConversionTask> tasks = Tasks(files);
    // Removed only after the tasks are built, so the file is listed like the others and fails once
    // a lane takes it up.
    std::filesystem::remove(dir / "gone.mp4");
    ParallelRun run(std::move(tasks), 2);

    ASSERT_TRUE(run.RunToEnd());

    EXPECT_FALSE(run.batch->Finished());
    EXPECT_EQ(run.view->converted, std::vector<std::string>{settings.DesDir + "long.mp3"}) << "the other lane's file ends";
    EXPECT_EQ(run.view->Count("Start a new converting task."), 2u) << "no lane starts another file";
    // Only long.mp4 is converted, so 4 - 1 = 3 are left: the failed gone.mp4 and the skipped c.mp4
    // and d.mp4.
    EXPECT_EQ(run.view->Count("The batch stopped: 3 of 4 files left unconverted."), 1u);
    EXPECT_EQ(run.view->Count("Failed: " + dir / "gone.mp4" + " (File Error: "), 1u);
    for (const char* name : {"c.mp4", "d.mp4"})
        EXPECT_EQ(run.view->Count("Skipped: " + dir / name + " (the batch stopped before this file)"), 1u) << name;
    EXPECT_TRUE(run.batch->Stopped());
    EXPECT_EQ(run.view->captions.back(), "Stopped Converting");
    EXPECT_EQ(run.view->Count("Finished converting, all done"), 0u);
    EXPECT_FALSE(std::filesystem::exists(settings.DesDir + "c.mp3"));
}

TEST_F(ParallelBatchTest, CancelStopsEveryLaneAndKeepsTheirLogs)
{
    ParallelRun run(Tasks({Listed("x.mp4", 30.0), Listed("y.mp4", 30.0), Listed("z.mp4", 30.0)}), 2);
    run.batch->Start();
    ASSERT_TRUE(run.PumpUntil([&] {
        // Waits for real progress. The leading space belongs to the text: compared with "0.00%"
        // alone, a shown zero would count as progress and the cancel would come too soon.
        const std::string percent = run.view->Text(IDC_OVERALL_PERCENT);
        return !percent.empty() && percent != " 0.00%";
    }));

    run.batch->Cancel();

    EXPECT_EQ(run.view->endResult, 0);
    // The threads themselves are awaited, not just the lanes, because the output folder is checked
    // below and a thread still running could be working in it.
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

// Going on after a failure, on one lane as on two, converts every other file; the end
// names the failed file and the one that got no task, each with its reason, and each
// file's outcome reaches the view.
TEST_F(ParallelBatchTest, GoingOnAfterAFailureConvertsTheRestAndNamesWhatWasLeft)
{
    for (const size_t lanes : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(lanes);
        // MP3s left by the first pass would let the existence checks of the second pass succeed on
        // old files.
        std::filesystem::remove_all(dir / "out");
        // Listed makes all four files anew on each pass, which brings back the gone.mp4 that the
        // previous pass removed.
        std::vector<CConversionTask> tasks =
            Tasks({Listed("a.mp4", 1.0), Listed("gone.mp4", 1.0), Listed("c.mp4", 1.0), Listed("d.mp4", 1.0)});
        std::filesystem::remove(dir / "gone.mp4");
        ParallelRun run(std::move(tasks), lanes);
        run.batch->GoOnAfterFailure(true);
        // The skipped file has no task but counts in the total: four tasks and this one make 5, of
        // which gone.mp4 and notavideo.mp4 are the 2 not converted.
        run.batch->AddSkipped({dir / "notavideo.mp4", FileStatus::Skipped, "not an MP4 file"});

        ASSERT_TRUE(run.RunToEnd());

        EXPECT_FALSE(run.batch->Stopped());
        EXPECT_FALSE(run.batch->Finished()) << "not every file was converted";
        for (const char* name : {"a.mp3", "c.mp3", "d.mp3"})
            EXPECT_TRUE(std::filesystem::exists(settings.DesDir + name)) << name;
        EXPECT_EQ(run.view->converted.size(), 3u);
        EXPECT_EQ(run.view->Count("2 of 5 files were not converted."), 1u);
        EXPECT_EQ(run.view->Count("Failed: " + dir / "gone.mp4" + " (File Error: "), 1u);
        EXPECT_EQ(run.view->Count("Skipped: " + dir / "notavideo.mp4" + " (not an MP4 file)"), 1u);
        const std::vector<std::string> lines = run.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Finished converting, 3 of 5 files converted");
        EXPECT_EQ(run.view->captions.back(), "Finished Converting");
        EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], "Open Dir");
        std::map<std::string, FileStatus> outcomes;
        for (const FileOutcome& outcome : run.view->outcomes)
            outcomes[outcome.source] = outcome.status;
        EXPECT_EQ(outcomes, (std::map<std::string, FileStatus>{{dir / "a.mp4", FileStatus::Converted},
                                                               {dir / "gone.mp4", FileStatus::Failed},
                                                               {dir / "c.mp4", FileStatus::Converted},
                                                               {dir / "d.mp4", FileStatus::Converted},
                                                               {dir / "notavideo.mp4", FileStatus::Skipped}}));
    }
}

// A file left out before the batch (unreadable) is no file converted: the closing line
// agrees with the count above it instead of saying "all done".
TEST_F(ParallelBatchTest, TheClosingLineCountsTheSkippedFiles)
{
    ParallelRun run(Tasks({Listed("a.mp4", 1.0), Listed("b.mp4", 1.0)}), 1);
    run.batch->AddSkipped({dir / "notavideo.mp4", FileStatus::Skipped, "not an MP4 file"});

    ASSERT_TRUE(run.RunToEnd());

    EXPECT_FALSE(run.batch->Stopped());
    EXPECT_EQ(run.view->Count("1 of 3 files were not converted."), 1u);
    EXPECT_EQ(run.view->Count("Finished converting, all done"), 0u);
    const std::vector<std::string> lines = run.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Finished converting, 2 of 3 files converted");
}

// A book split per chapter, one chapter failing: every text of the batch names the
// chapter of the book, from the lanes and the log to the report at the end.
TEST_F(ParallelBatchTest, TheChaptersOfABookAreNamedAsSuchFromTheLogToTheReport)
{
    ListedFile book = Listed("book.m4b", 3.0);
    book.chapters = {{0, "a"}, {44100, "b"}, {88200, "c"}};
    settings.SplitChapters = true;
    for (const size_t lanes : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(lanes);
        std::filesystem::remove_all(dir / "out");
        std::vector<CConversionTask> tasks = BuildTasks({book}, settings);
        ASSERT_EQ(tasks.size(), 3u);
        // Only the middle task is pointed at a file that was never made, so this chapter fails
        // while its neighbours read the real book. It keeps its place as chapter 2 of 3.
        tasks[1].m_source = dir / "gone.m4b";
        ParallelRun run(std::move(tasks), lanes);
        run.batch->GoOnAfterFailure(true);

        ASSERT_TRUE(run.RunToEnd());

        for (const char* chapter : {"1/3", "3/3"})
            EXPECT_EQ(run.view->Count("Source:  " + dir / "book.m4b" + ", chapter " + chapter + "."), 1u) << chapter;
        EXPECT_EQ(run.view->Count("Failed: " + dir / "gone.m4b" + ", chapter 2/3 (File Error: "), 1u);
        EXPECT_EQ(run.view->Count("1 of 3 files were not converted."), 1u);
        // The numbers in the names are the chapters' own: the failed one leaves a gap at 02, and
        // the last stays 03.
        EXPECT_EQ(std::set<std::string>(run.view->converted.begin(), run.view->converted.end()),
                  (std::set<std::string>{settings.DesDir + "book/01 - a.mp3", settings.DesDir + "book/03 - c.mp3"}));
        std::set<std::pair<uint32_t, uint32_t>> chapters;
        for (const FileOutcome& outcome : run.view->outcomes)
            chapters.insert({outcome.chapter, outcome.chapters});
        EXPECT_EQ(chapters, (std::set<std::pair<uint32_t, uint32_t>>{{1, 3}, {2, 3}, {3, 3}}));
        // One lane captions the window with its chapter; beside others each lane's row
        // names its own.
        if (lanes == 1) {
            EXPECT_EQ(std::count(run.view->captions.begin(), run.view->captions.end(),
                                 "Converting 3/3: book.m4b, chapter 3/3"),
                      1);
        }
        for (const std::string& caption : run.view->laneCaptions) {
            EXPECT_TRUE(caption == "book.m4b, chapter 1/3" || caption == "gone.m4b, chapter 2/3" ||
                        caption == "book.m4b, chapter 3/3")
                << caption;
        }
    }
}

// Files too short to show times of their own still move the batch's elapsed time and
// speed while it runs.
TEST_F(ParallelBatchTest, ManyShortFilesMoveTheBatchFigures)
{
    // One file is made and probed; the 59 others are copies that reuse its list entry under their
    // own names, so they need no encoding or probing.
    const ListedFile first = Listed("short0.mp4", 0.1);
    std::vector<ListedFile> files{first};
    for (int i = 1; i < 60; ++i) {
        ListedFile copy = first;
        copy.name = "short" + std::to_string(i) + ".mp4";
        std::filesystem::copy_file(dir / first.name, dir / copy.name);
        files.push_back(copy);
    }
    ParallelRun run(Tasks(files), 1);
    run.batch->Start();
    // Finish is not used here, since it would call Conclude before the running figures could be
    // read.
    ASSERT_TRUE(run.PumpUntil([&] { return run.batch->LanesEnded(); }));
    while (run.queue->Pump(0) > 0) {
    }
    // Before the end of the batch shows its final figures.
    EXPECT_NE(run.view->Text(IDC_OVERALL_ELAPSED), "");
    EXPECT_NE(run.view->Text(IDC_OVERALL_SPEED), "");
    run.batch->Conclude();
    EXPECT_TRUE(run.batch->Finished());
}

// Time spent paused counts neither in a file's elapsed time nor in its speed.
TEST_F(ParallelBatchTest, PausedTimeIsLeftOutOfTheTimesAndSpeeds)
{
    ParallelRun run(Tasks({Listed("long.mp4", 60.0)}), 1);
    const uint32_t start = GetTickCount();
    run.batch->Start();
    // The pause has to fall inside the conversion, so it waits until the lane reports some of the
    // file done; the check after the pause confirms that the file was not finished.
    ASSERT_TRUE(run.PumpUntil([&] { return run.batch->Lane(0).m_fileDone.load() > 0; }));
    ASSERT_TRUE(run.batch->TogglePause());
    const uint32_t paused = GetTickCount();
    // Messages are still pumped during the 2000 ms of pause. The result is not needed, as the
    // condition comes true long before the default bound of 60000 ms.
    run.PumpUntil([&] { return GetTickCount() - paused >= 2000; });
    EXPECT_LT(run.batch->Lane(0).m_fileDone.load(), run.batch->Lane(0).m_overallTotal.load()) << "paused within the file";
    ASSERT_TRUE(run.batch->TogglePause());
    ASSERT_TRUE(run.Finish());
    const float wall = static_cast<float>(GetTickCount() - start) / 1000.0f;

    // sscanf stores nothing when a line does not begin with the fixed text, so other lines leave
    // the values alone. If no line matches, elapsed stays -1 and the check for a positive time
    // fails.
    float elapsed = -1.0f, speed = -1.0f;
    for (const std::string& line : run.Lines())
        std::sscanf(line.c_str(), "Time elapsed %f secs, speed %fx.", &elapsed, &speed);
    ASSERT_GT(elapsed, 0.0f);
    // With 2 s paused, a wall time of 5.0 s leaves at most about 3.0 s. The limit of 3.5 s gives
    // half a second of slack, while a time that included the pause would be close to 5.0 s.
    EXPECT_LT(elapsed, wall - 1.5f) << "the two seconds paused are left out";
    // Sixty seconds of sound in 3.0 s is 20x, and 5 percent allows 19x to 21x. Counting two more
    // seconds of pause would give 12x.
    EXPECT_NEAR(speed, 60.0f / elapsed, 60.0f / elapsed * 0.05f);
}

// No to the cancel question leaves every lane as it was, paused or running.
TEST_F(ParallelBatchTest, NoToTheCancelQuestionLeavesThePauseAsItWas)
{
    ParallelRun run(Tasks({Listed("x.mp4", 30.0), Listed("y.mp4", 30.0)}), 2);
    run.batch->Start();
    // The paused pass comes first and resumes the lanes at its end, so the second pass starts from
    // a running batch.
    for (const bool pausedBefore : {true, false}) {
        SCOPED_TRACE(pausedBefore);
        ScriptedBoxes boxes(IDNO);
        if (pausedBefore) {
            ASSERT_TRUE(run.batch->TogglePause());
        }
        EXPECT_EQ(run.batch->AskCancel(), CConvProg::CancelAnswer::Resumed);
        EXPECT_EQ(boxes.asked, std::vector<std::string>{"Do You Want to Cancel?"});
        for (size_t lane = 0; lane < run.batch->Lanes(); ++lane)
            EXPECT_EQ(run.batch->Lane(lane).m_paused.load(), pausedBefore) << lane;
        EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], pausedBefore ? "Resume" : "Pause");
        if (pausedBefore) {
            ASSERT_TRUE(run.batch->TogglePause());
        }
    }
    run.batch->Cancel();
    EXPECT_TRUE(run.PumpUntil([&] { return run.batch->ThreadsEnded(); }, 20000));
}

// The threads wait at one start gate and are let go together, so their calls really
// overlap: a counter read and written apart would hand some task out twice. How many
// were taken is checked before a single index is looked at.
// Beside other files, a file's lines wait for its end to be shown together, each with
// the time it happened, not the time it was shown.
TEST(LaneView, HeldLinesKeepTheTimeTheyHappened)
{
    using Clock = std::chrono::system_clock;
    auto view = std::make_shared<RecorderView>();
    LaneView lane(view, false);
    const Clock::time_point before = Clock::now();
    lane.AddLogLine("Start a new converting task.", LogInfo);
    const Clock::time_point after = Clock::now();
    // Lets the clock move past the second reading before the line is shown; otherwise a line
    // stamped when shown could carry the same time and pass.
    while (Clock::now() <= after)
        std::this_thread::yield();
    EXPECT_TRUE(view->log.empty()) << "held until the file ends";

    lane.TaskEnded();

    ASSERT_EQ(view->log.size(), 1u);
    EXPECT_EQ(view->log[0].text, "Start a new converting task.");
    EXPECT_GE(view->log[0].when, before);
    EXPECT_LE(view->log[0].when, after);
}

TEST(TaskFeed, HandsOutEveryTaskOnceAcrossThreadsUntilClosed)
{
    // Enough tasks to keep the four threads taking them at the same time; a short list could be
    // emptied by one thread alone.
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
            // Each thread counts for itself and adds its share once at the end, which keeps the
            // shared total out of the contest for Next. Relaxed order is enough for the counters,
            // because they are read only after the threads have been waited for.
            for (size_t index = 0; feed.Next(index); ++count)
                times[index].fetch_add(1, std::memory_order_relaxed);
            handedOut.fetch_add(count, std::memory_order_acq_rel);
        }));
        threads.back()->Resume();
    }
    // After 20000 sleeps of 1 ms the gate opens even if a thread has not arrived, so a slow start
    // cannot hang the test; it only lessens the overlap.
    for (int waited = 0; waited < 20000 && waiting.load(std::memory_order_acquire) < kThreads; ++waited)
        Sleep(1);
    gate.store(true, std::memory_order_release);
    for (const ThreadHandle& thread : threads)
        ASSERT_TRUE(WaitForThread(thread, 60000));
    // Two threads given the same index would both count it, and the sum would pass 2000000.
    ASSERT_EQ(handedOut.load(), kTasks) << "tasks were handed out more than once";
    EXPECT_TRUE(std::all_of(times.begin(), times.end(), [](const auto& n) { return n.load() == 1; }));
    EXPECT_EQ(feed.HandedOut(), kTasks);

    // Of three tasks the first is taken and marked converted, then the feed closes: the next call
    // is refused although two are left, and those two, 1 and 2, are the unconverted ones.
    TaskFeed closed(std::vector<CConversionTask>(3));
    size_t index = 0;
    ASSERT_TRUE(closed.Next(index));
    closed.MarkConverted(index);
    closed.Close();
    EXPECT_FALSE(closed.Next(index));
    EXPECT_EQ(closed.Unconverted(), (std::vector<size_t>{1, 2}));
}

} // namespace
