/*
 * Converts real files from start to end and checks the log, the window and the MP3s on disk. Each
 * test lists its source files, lets BuildBatch turn them into tasks, starts the batch and pumps
 * its messages until the worker has ended. Trouble is brought about from outside: a source deleted
 * after the build, a very short stage bound, a long pause or a cancel in mid file. The order
 * matters, because files are prepared before StartBatch and the output folder is judged once the
 * threads are done.
 */
#include "batch/batch_builder.h"
#include "batch/progress_controls.h"
#include "batch_harness.h"
#include "listed_files.h"

#include "engine/conversion_task.h"
#include "engine/messages.h"
#include "file_bytes.h"
#include "fixtures.h"
#include "library/info_cells.h"
#include "temp_dir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct BatchRunTest : ListedFilesTest {
    void Build(BatchRun& run, const std::vector<ListedFile>& files)
    {
        // Expects one task per listed file. A failed ASSERT leaves only this helper, not the test
        // that called it.
        ASSERT_EQ(BuildBatch(*run.prog, files, settings), files.size());
    }
};

TEST_F(BatchRunTest, LogFramesEveryTaskAndAFailedTaskEndsTheBatch)
{
    // With the second of three sources missing, two tasks start, one succeeds and the third never
    // begins. The line with the total time is expected only when a batch of more than one file
    // finishes.
    const struct {
        const char* name;
        std::vector<const char*> files;
        int missing; // index of a source deleted before the batch, or -1
        size_t started, ok;
        bool finished, total;
    } cases[] = {
        {"one", {"a.mp4"}, -1, 1, 1, true, false},
        {"two", {"b.mp4", "c.mp4"}, -1, 2, 2, true, true},
        {"second missing", {"d.mp4", "e.mp4", "f.mp4"}, 1, 2, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ListedFile> files;
        for (const char* name : c.files)
            files.push_back(Listed(name));
        BatchRun run;
        Build(run, files);
        // Deleted after the build, so the task exists and fails only when the batch reaches it.
        if (c.missing >= 0)
            std::filesystem::remove(dir / c.files[c.missing]);

        run.prog->StartBatch();
        ASSERT_TRUE(run.PumpToEnd());
        RecorderView& v = *run.view;

        EXPECT_EQ(v.Count("Start a new converting task."), c.started);
        EXPECT_EQ(v.Count("Converting status: OK."), c.ok);
        // Every task started ends with exactly one status line, so two started and one OK leave
        // one ERROR.
        EXPECT_EQ(v.Count("Converting status: ERROR."), c.started - c.ok);
        EXPECT_EQ(v.Count("File Error: "), c.missing >= 0 ? 1u : 0u);
        EXPECT_EQ(v.Count("Total time elapsed "), c.total ? 1u : 0u);
        EXPECT_EQ(v.Count("Finished converting, all done"), c.finished ? 1u : 0u);
        EXPECT_EQ(run.prog->Finished(), c.finished);
        EXPECT_EQ(std::count(v.captions.begin(), v.captions.end(), "Finished Converting"), c.finished ? 1 : 0);
        EXPECT_EQ(v.timers[kLogTimer], 1000u);
        EXPECT_EQ(v.converted.size(), c.ok);
        for (const std::string& mp3 : v.converted) {
            // Two seconds at 44100 Hz are 88200 frames. The tolerance of 4410 is a tenth of a
            // second, as MP3 coding adds some padding at the ends.
            const long frames = DecodedMp3Frames(mp3);
            EXPECT_LT(std::labs(frames - 2 * 44100), 4410) << mp3;
        }
        EXPECT_TRUE(run.prog->ThreadsEnded());
        if (c.missing >= 0) {
            // Beside the failed file's name, its own figures, not those of the file before.
            EXPECT_EQ(v.Text(IDC_FILE_PERCENT), " 0.00%");
            EXPECT_EQ(v.bars[IDC_FILE_BAR], 0);
            EXPECT_EQ(v.Text(IDC_FILE_ELAPSED), "00:00:00");
            EXPECT_EQ(v.Text(IDC_FILE_LEFT), "00:00:00");
        }
    }
}

TEST_F(BatchRunTest, OneTaskLogsItsLinesInOrder)
{
    BatchRun run;
    Build(run, {Listed("song.mp4")});
    run.prog->StartBatch();
    ASSERT_TRUE(run.PumpToEnd());
    const std::string mp3 = settings.DesDir + "song.mp3";
    // The whole log is compared, so an extra or missing line fails as well as a wrong order. A
    // single file gets no line with the total time.
    const std::vector<std::string> expected = {
        std::string(99, '-'),
        "Start a new converting task.",
        "Source:  " + dir / "song.mp4" + ".",
        "Destination: " + mp3 + ".",
        "Time elapsed ",
        "Converting status: OK.",
        "Finished converting, all done",
    };
    std::vector<std::string> lines;
    for (const auto& line : run.view->log) {
        if (line.level != LogInfo)
            ADD_FAILURE() << line.text;
        // The measured time differs from run to run, so that line is cut down to its fixed start.
        lines.push_back(line.text.rfind("Time elapsed ", 0) == 0 ? "Time elapsed " : line.text);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(run.view->captions.front(), "Converting 1/1");
    EXPECT_EQ(run.view->Text(IDC_SOURCE), dir / "song.mp4");
    EXPECT_EQ(run.view->Text(IDC_DESTINATION), mp3);
    EXPECT_EQ(run.view->converted, std::vector<std::string>{mp3});
}

TEST_F(BatchRunTest, ATakenNameGetsTheNextNumberAndNothingIsOverwritten)
{
    std::filesystem::create_directories(settings.DesDir);
    // Each planted file has its own content, so overwriting either would show afterwards. With the
    // plain name and number 2 taken, the result has to be number 3.
    std::ofstream(settings.DesDir + "song.mp3") << "first";
    std::ofstream(settings.DesDir + "song (2).mp3") << "second";
    BatchRun run;
    Build(run, {Listed("song.mp4")});
    // Read before the batch to prove later that converting leaves the source untouched.
    const std::string source = ReadWholeFile(dir / "song.mp4");

    run.prog->StartBatch();
    ASSERT_TRUE(run.PumpToEnd());

    EXPECT_EQ(run.view->converted, std::vector<std::string>{settings.DesDir + "song (3).mp3"});
    EXPECT_EQ(run.view->Count("Destination: " + settings.DesDir + "song (3).mp3."), 1u);
    EXPECT_EQ(ReadWholeFile(settings.DesDir + "song.mp3"), "first");
    EXPECT_EQ(ReadWholeFile(settings.DesDir + "song (2).mp3"), "second");
    EXPECT_EQ(ReadWholeFile(dir / "song.mp4"), source);
}

TEST_F(BatchRunTest, PausingLongerThanTheStageBoundStillFinishesTheFile)
{
    BatchRun run;
    Build(run, {Listed("paused.mp4", 3.0)});
    // Wide enough for the encoder to finish after the resume on a loaded machine.
    run.prog->m_stageWaitMs = 2000;
    run.prog->StartBatch();
    // Paused right after the start, so the pause is in force while the encoder still has work to
    // do.
    ASSERT_TRUE(run.prog->TogglePause());

    // Source and effects end; the worker now waits for the paused encoder.
    ASSERT_TRUE(run.PumpUntil([&] {
        // The handle is null until the stage has been started. It is copied once, so the null test
        // and Ended() look at the same thread even if the worker changes the member in between.
        ThreadHandle effects = run.prog->m_effectsThread.load();
        return effects && effects->Ended() && run.prog->m_encoderThread.load();
    }));
    // 5000 ms exceeds two bounds of 2000 ms. If paused time counted against the bound, the worker
    // would have given up by now and the next check would fail.
    Sleep(5000); // paused for more than two bounds
    EXPECT_FALSE(run.prog->m_batchThread->Ended());
    ASSERT_TRUE(run.prog->TogglePause());
    ASSERT_TRUE(run.PumpToEnd());

    EXPECT_EQ(run.view->Count("Converting status: OK."), 1u);
    ASSERT_EQ(run.view->converted.size(), 1u);
    // Three seconds are 132300 frames, so the pause must neither drop nor repeat audio.
    EXPECT_LT(std::labs(DecodedMp3Frames(run.view->converted[0]) - 3 * 44100), 4410);
}

TEST_F(BatchRunTest, AStageThatOverstaysFailsItsTaskAndLeavesItsRingsBehind)
{
    BatchRun run;
    Build(run, {Listed("stuck.mp4"), Listed("next.mp4")});
    // Short enough that the encoder, held up by the messages nobody pumps, is sure to overrun it.
    run.prog->m_stageWaitMs = 300;
    run.prog->StartBatch();
    // Nobody handles the encoder's final progress report, so it cannot end in time.
    for (uint32_t start = GetTickCount(); !run.prog->m_batchThread->Ended() && GetTickCount() - start < 60000;)
        Sleep(10);
    // Pumping starts only now, after the worker has given up on its own.
    ASSERT_TRUE(run.PumpToEnd());

    EXPECT_EQ(run.view->Count("Converting status: ERROR."), 1u);
    EXPECT_EQ(run.view->Count("Converting status: OK."), 0u);
    EXPECT_EQ(run.view->Count("Start a new converting task."), 1u) << "the batch stops";
    EXPECT_TRUE(run.view->converted.empty());
    EXPECT_FALSE(run.prog->Finished());
    // The abandoned encoder goes on once the flag is cleared, but never to a final name.
    ASSERT_TRUE(run.PumpUntil([&] { return run.prog->ThreadsEnded(); }));
    // Looked at only after all threads have ended, because until then the encoder could still be
    // working on its part file.
    EXPECT_TRUE(std::filesystem::is_empty(settings.DesDir)) << "no MP3 and no part file";

    // The first batch is still alive here, so both exist side by side and share the output folder.
    BatchRun next;
    Build(next, {Listed("after.mp4")});
    next.prog->StartBatch();
    ASSERT_TRUE(next.PumpToEnd());
    EXPECT_EQ(next.view->Count("Converting status: OK."), 1u) << "the next batch runs on rings of its own";
}

TEST_F(BatchRunTest, CancelMidFileRemovesTheShortenedMp3AndEndsEveryThread)
{
    ScriptedBoxes boxes(IDYES);
    BatchRun run;
    // A minute of audio leaves enough work for the cancel to land in the middle of the file.
    Build(run, {Listed("long.mp4", 60.0), Listed("never.mp4")});
    const std::string source = ReadWholeFile(dir / "long.mp4");
    run.prog->StartBatch();
    // Some progress must have been made first, otherwise the cancel could come before any
    // encoding.
    ASSERT_TRUE(run.PumpUntil([&] { return run.prog->m_fileDone.load() > 0; }));

    run.prog->OnCancel();

    EXPECT_EQ(boxes.asked, std::vector<std::string>{"Do You Want to Cancel?"});
    EXPECT_FALSE(run.prog->m_running);
    // OnCancel ends the dialog itself, unlike AskCancel, which leaves that to its caller.
    EXPECT_EQ(run.view->endResult, 0);
    EXPECT_EQ(run.view->captions.back(), "Aborting, Please Wait...");
    EXPECT_FALSE(run.view->enabled[IDC_PAUSE_BUTTON]);
    EXPECT_FALSE(run.view->enabled[IDC_CANCEL_BUTTON]);
    ASSERT_TRUE(run.PumpUntil([&] { return run.prog->ThreadsEnded(); }, 20000));
    // Log lines travel as messages too, so those left behind by the ended threads must be handled
    // before anything is counted.
    while (run.queue->Pump(0) > 0) {
    }
    EXPECT_EQ(run.view->Count("Start a new converting task."), 1u);
    EXPECT_EQ(run.view->Count("Finished converting, all done"), 0u);
    // The interrupted file is named once as cancelled, and the second one is never started.
    EXPECT_EQ(run.view->Count(dir / "long.mp4: not converted (cancelled)"), 1u);
    EXPECT_TRUE(run.view->converted.empty());
    EXPECT_TRUE(std::filesystem::is_empty(settings.DesDir)) << "no shortened MP3 and no part file";
    EXPECT_EQ(ReadWholeFile(dir / "long.mp4"), source);
}

} // namespace
