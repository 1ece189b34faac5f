#include "batch/batch_builder.h"
#include "batch/progress_controls.h"
#include "batch_harness.h"
#include "listed_files.h"

#include "engine/messages.h"
#include "fixtures.h"
#include "library/info_cells.h"
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct BatchStopTest : ListedFilesTest {
    // The files the closing lines name, failed ones (in red) before skipped ones.
    std::vector<std::string> NotConverted(const RecorderView& view)
    {
        std::vector<std::string> names;
        for (const auto& line : view.log) {
            for (const auto& [lead, level] : {std::pair<std::string, int>{"Failed: ", LogError}, {"Skipped: ", LogWarning}}) {
                if (line.text.rfind(lead, 0) != 0)
                    continue;
                EXPECT_EQ(line.level, level) << line.text;
                names.push_back(line.text.substr(lead.size(), line.text.rfind(" (") - lead.size()));
            }
        }
        return names;
    }
};

// A failure that stops the batch names every file left behind, and the buttons become
// the ones of a finished batch, so the one labelled "Pause" never opens a folder.
TEST_F(BatchStopTest, AStopNamesTheFilesLeftAndOffersTheFinishedButtons)
{
    const struct {
        const char* name;
        int missing;     // source deleted before the batch, or -1
        bool folderFile; // a file stands where the output folder goes
        const char* summary;
        std::vector<std::string> left;
    } cases[] = {
        {"second source missing", 1, false, "The batch stopped: 2 of 3 files left unconverted.", {"b.mp4", "c.mp4"}},
        {"last source missing", 2, false, "The batch stopped: 1 of 3 files left unconverted.", {"c.mp4"}},
        {"output folder is a file", -1, true, "The batch stopped: 3 of 3 files left unconverted.",
         {"a.mp4", "b.mp4", "c.mp4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "out");
        std::vector<ListedFile> files = {Listed("a.mp4", 1.0), Listed("b.mp4", 1.0), Listed("c.mp4", 1.0)};
        BatchRun run;
        ASSERT_EQ(BuildBatch(*run.prog, files, settings), 3u);
        if (c.missing >= 0)
            std::filesystem::remove(dir / files[size_t(c.missing)].name);
        if (c.folderFile) {
            std::filesystem::remove_all(dir / "out");
            std::ofstream(dir / "out") << "not a folder";
        }
        run.prog->StartBatch();
        ASSERT_TRUE(run.PumpToEnd());

        std::vector<std::string> expected;
        for (const std::string& name : c.left)
            expected.push_back(dir / name);
        EXPECT_EQ(NotConverted(*run.view), expected);
        EXPECT_EQ(run.view->Count(c.summary), 1u);
        EXPECT_TRUE(run.prog->Stopped());
        EXPECT_FALSE(run.prog->Finished());
        EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], "Open Dir");
        EXPECT_EQ(run.view->buttons[IDC_CANCEL_BUTTON], "Finish");
        EXPECT_TRUE(run.view->enabled[IDC_PAUSE_BUTTON]);
        EXPECT_FALSE(run.prog->TogglePause()) << "the button now opens the folder";
    }
}

TEST_F(BatchStopTest, AFinishedBatchReportsNoStop)
{
    BatchRun run;
    ASSERT_EQ(BuildBatch(*run.prog, {Listed("a.mp4", 1.0)}, settings), 1u);
    run.prog->StartBatch();
    ASSERT_TRUE(run.PumpToEnd());
    EXPECT_TRUE(run.prog->Finished());
    EXPECT_FALSE(run.prog->Stopped());
    EXPECT_EQ(run.view->Count("The batch stopped"), 0u);
}

// The batch stops while the cancel question is open; No must not bring "Pause" back.
TEST_F(BatchStopTest, NoAfterAStopDuringTheQuestionKeepsTheFinishedButtons)
{
    struct StopWhileAsking final : MessageBoxes {
        CConvProg* prog = nullptr;
        int Show(const std::string&, const std::string&, unsigned) override
        {
            prog->m_running.store(false);
            prog->OnBatchStopped();
            return IDNO;
        }
    } boxes;
    BatchRun run;
    boxes.prog = run.prog.get();
    SetMessageBoxes(&boxes);
    run.prog->m_running.store(true);
    EXPECT_EQ(run.prog->AskCancel(), CConvProg::CancelAnswer::Resumed);
    SetMessageBoxes(nullptr);
    EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], "Open Dir");
    EXPECT_EQ(run.view->buttons[IDC_CANCEL_BUTTON], "Finish");
}

// Cancel waits step by step while the caller goes on pumping: a stage's final report is
// handled meanwhile, every thread ends, and a cancel is not reported as a stop.
TEST_F(BatchStopTest, CancelWaitsInStepsAndIsNoStop)
{
    ScriptedBoxes boxes(IDYES);
    BatchRun run;
    ASSERT_EQ(BuildBatch(*run.prog, {Listed("long.mp4", 30.0), Listed("never.mp4", 1.0)}, settings), 2u);
    run.prog->StartBatch();
    ASSERT_TRUE(run.PumpUntil([&] { return run.prog->m_fileDone.load() > 0; }));

    ASSERT_EQ(run.prog->AskCancel(), CConvProg::CancelAnswer::Aborting);
    EXPECT_EQ(run.view->captions.back(), "Aborting, Please Wait...");
    EXPECT_EQ(run.view->endResult, -1) << "the caller ends the dialog after the waits";
    ASSERT_TRUE(run.PumpUntil([&] { return run.prog->StopThreadsStep(); }, 20000));
    EXPECT_TRUE(run.PumpUntil([&] { return run.prog->ThreadsEnded(); }, 20000));
    while (run.queue->Pump(0) > 0) {
    }
    EXPECT_EQ(run.view->Count("The batch stopped"), 0u);
    EXPECT_FALSE(run.prog->Stopped());
}

// An overdue thread does not hold the steps beyond the bound: they end by the clock.
TEST_F(BatchStopTest, StopStepsEndWithinTheBoundWhenAThreadOverstays)
{
    ScriptedBoxes boxes(IDYES);
    BatchRun run;
    ASSERT_EQ(BuildBatch(*run.prog, {Listed("a.mp4", 20.0)}, settings), 1u);
    run.prog->m_cancelWaitMs = 200;
    run.prog->StartBatch();
    ASSERT_TRUE(run.PumpUntil([&] { return run.prog->m_fileDone.load() > 0; }));
    // The encoder's final report is sent and never handled, so it may overstay; the
    // steps must end anyway, without anybody pumping.
    ASSERT_EQ(run.prog->AskCancel(), CConvProg::CancelAnswer::Aborting);
    const uint32_t start = GetTickCount();
    while (!run.prog->StopThreadsStep() && GetTickCount() - start < 20000)
        Sleep(5);
    EXPECT_TRUE(run.prog->StopThreadsStep());
    ASSERT_TRUE(run.PumpUntil([&] { return run.prog->ThreadsEnded(); }, 20000));
}

} // namespace
