#include "batch/batch_builder.h"
#include "batch/progress_controls.h"
#include "batch_harness.h"
#include "listed_files.h"

#include "engine/messages.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Keeps what the window showed at the moment each task reported "Converting status: OK.":
// the figures of the task that just ended, before the next one moves them.
class SnapshotView final : public BatchView {
public:
    struct Figures {
        int fileBar = -1;
        int overallBar = -1;
        std::string filePercent;
        std::string overallPercent;
    };

    void SetControlText(int id, const std::string& text) override
    {
        Lock l(m_mutex);
        if (id == IDC_FILE_PERCENT)
            m_now.filePercent = text;
        if (id == IDC_OVERALL_PERCENT)
            m_now.overallPercent = text;
    }
    void SetProgressBar(int id, int position) override
    {
        Lock l(m_mutex);
        if (id == IDC_FILE_BAR)
            m_now.fileBar = position;
        if (id == IDC_OVERALL_BAR)
            m_now.overallBar = position;
    }
    void AddLogLine(const std::string& text, int) override
    {
        Lock l(m_mutex);
        if (text == "Converting status: OK.")
            atTaskEnd.push_back(m_now);
    }
    void SetCaption(const std::string&) override {}
    void SetButtonText(int, const std::string&) override {}
    void EnableButton(int, bool) override {}
    void StartTimer(int, uint32_t) override {}
    void EndDialog(int) override {}

    std::vector<Figures> atTaskEnd;

private:
    using Lock = std::lock_guard<std::mutex>;
    std::mutex m_mutex;
    Figures m_now;
};

float PercentOf(const std::string& text)
{
    return text.empty() ? -1.0f : std::stof(text);
}

using BatchFigures = ListedFilesTest;

TEST_F(BatchFigures, OverallFigureCountsTheWholeBatchAtTheEndOfEachFile)
{
    const struct {
        const char* name;
        double first, second; // seconds of audio
        float overallAfterFirst;
    } cases[] = {
        {"equal files", 2.0, 2.0, 50.0f},
        {"a short file first", 1.0, 3.0, 25.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<SnapshotView>();
        std::shared_ptr<CConvProg> prog;
        auto queue = std::make_shared<MessageQueue>([&prog](Message& msg) { prog->HandleMessage(msg); });
        prog = std::make_shared<CConvProg>(view, queue);
        const std::vector<ListedFile> files = {Listed(std::string(c.name) + " 1.mp4", c.first),
                                               Listed(std::string(c.name) + " 2.mp4", c.second)};
        ASSERT_EQ(BuildBatch(*prog, files, settings), 2u);

        prog->StartBatch();
        for (uint32_t start = GetTickCount(); !prog->m_batchThread->Ended() && GetTickCount() - start < 60000;)
            queue->Pump(10);
        ASSERT_TRUE(prog->m_batchThread->Ended());
        while (queue->Pump(0) > 0) {
        }

        ASSERT_EQ(view->atTaskEnd.size(), 2u);
        const SnapshotView::Figures& first = view->atTaskEnd[0];
        const SnapshotView::Figures& second = view->atTaskEnd[1];
        // A file ends a little short of its estimate, which counts whole frames; a file
        // converted completely still fills its bar and counts whole in the batch's.
        const float ended1 = PercentOf(first.filePercent);
        const float ended2 = PercentOf(second.filePercent);
        EXPECT_EQ(first.filePercent, "100.00%");
        EXPECT_EQ(second.filePercent, "100.00%");
        EXPECT_EQ(first.fileBar, 100);
        EXPECT_EQ(second.fileBar, 100);
        // The overall figure weighs each file by its estimate within the whole batch.
        const double total1 = static_cast<double>(prog->m_tasks[0].m_totalSamples);
        const double total2 = static_cast<double>(prog->m_tasks[1].m_totalSamples);
        const double overall1 = ended1 * total1 / (total1 + total2);
        const double overall2 = (ended1 * total1 + ended2 * total2) / (total1 + total2);
        EXPECT_NEAR(overall1, c.overallAfterFirst, 3.0);
        EXPECT_NEAR(PercentOf(first.overallPercent), overall1, 0.1) << first.overallPercent;
        EXPECT_NEAR(first.overallBar, overall1, 1.0);
        EXPECT_NEAR(PercentOf(second.overallPercent), overall2, 0.1) << second.overallPercent;
        EXPECT_NEAR(second.overallBar, overall2, 1.0);
    }
}

int SecondsOf(const std::string& hms)
{
    int h = 0, m = 0, s = 0;
    return std::sscanf(hms.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? (h * 60 + m) * 60 + s : -1;
}

TEST(BatchFiguresTimes, OverallTimeLeftComesFromTheBatchElapsedTime)
{
    BatchRun run;
    run.prog->m_running = true;
    // The first file is done after 10 s; the batch has run 100 s and is a quarter done.
    const uint32_t now = GetTickCount();
    run.prog->m_fileStartTick = now - 10500;
    run.prog->m_batchStartTick = now - 100500;
    // The times follow every tenth progress message of the program.
    for (int i = 0; i < 10 && run.view->Text(IDC_OVERALL_LEFT).empty(); ++i) {
        Message msg{WM_CONV_PROGRESS, 100.0f, 25.0f};
        run.prog->HandleMessage(msg);
    }
    const int fileElapsed = SecondsOf(run.view->Text(IDC_FILE_ELAPSED));
    const int overallElapsed = SecondsOf(run.view->Text(IDC_OVERALL_ELAPSED));
    const int overallLeft = SecondsOf(run.view->Text(IDC_OVERALL_LEFT));
    ASSERT_GE(fileElapsed, 10);
    ASSERT_GE(overallElapsed, 100);
    EXPECT_LT(fileElapsed, overallElapsed);
    EXPECT_EQ(run.view->Text(IDC_FILE_LEFT), "00:00:00") << "the file is done";
    // Three quarters to go at the batch's pace: three times its elapsed time (the
    // whole seconds of the product, against three times the whole seconds).
    EXPECT_GE(overallLeft, 3 * overallElapsed);
    EXPECT_LE(overallLeft, 3 * overallElapsed + 2);
}

TEST(BatchFiguresBounds, UsersGetTheTenSecondStageBoundAndTheOneSecondCancelBound)
{
    // Made as the program and the command-line tool make it.
    auto queue = std::make_shared<MessageQueue>([](Message&) {});
    CConvProg prog(std::make_shared<RecorderView>(), queue);
    EXPECT_EQ(prog.m_stageWaitMs, 10000u);
    EXPECT_EQ(prog.m_cancelWaitMs, 1000u);
}

TEST_F(BatchFigures, AnEncoderThatEndsWellWithinTheStageBoundIsWaitedFor)
{
    BatchRun run;
    ASSERT_EQ(BuildBatch(*run.prog, {Listed("held.mp4", 1.0)}, settings), 1u);
    run.prog->StartBatch();
    // Nobody handles the encoder's final progress report meanwhile, so it cannot end:
    // the worker waits for it longer than the cancel bound, well within the stage bound.
    for (uint32_t start = GetTickCount(); GetTickCount() - start < 60000;) {
        ThreadHandle effects = run.prog->m_effectsThread.load();
        if (effects && effects->Ended())
            break;
        Sleep(10);
    }
    Sleep(3000);
    ASSERT_TRUE(run.PumpToEnd());

    EXPECT_EQ(run.view->Count("Converting status: OK."), 1u);
    EXPECT_EQ(run.view->Count("Converting status: ERROR."), 0u);
    EXPECT_TRUE(run.prog->Finished());
}

} // namespace
