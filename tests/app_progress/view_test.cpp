#include "progress_test_support.h"

#include "app/progress_window.h"
#include "app/qt_batch_view.h"
#include "batch/progress_controls.h"
#include "engine/messages.h"
#include "platform/ticks.h"
#include "ui/report/report_ctrl.h"

#include <QCoreApplication>
#include <QLabel>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Everything a worker can call on the view, as the batch worker and the stages do; the
// messages go through the lane's target, as theirs do.
void CallEverything(QtBatchView& view, MessageTarget& target, int lines)
{
    const std::atomic<bool> running{true};
    view.SetCaption("Converting 1/1");
    view.SetControlText(IDC_SOURCE, "/music/a.mp4");
    view.StartTimer(kLogTimer, 1000);
    for (int i = 0; i < lines; ++i)
        target.Post(Message{WM_CONV_LOG, std::string("line ") + std::to_string(i), int(LogInfo)});
    target.Send(Message{WM_CONV_PROGRESS, 50.0f, 25.0f}, running);
    view.FileConverted("/out/a.mp3");
}

// A batch of one lane without tasks, never started, whose lane takes messages.
std::shared_ptr<ParallelBatch> IdleBatch(CConvProgWindow& window, const std::shared_ptr<QtBatchView>& view)
{
    auto batch = std::make_shared<ParallelBatch>(std::vector<CConversionTask>{}, 1, view, view);
    window.SetBatch(batch, "/nowhere/");
    batch->Lane(0).m_running.store(true);
    return batch;
}

// A worker's calls never wait for the window thread: they return while it is busy
// (here: blocked in join), and arrive later in the order they were made.
TEST(QtBatchView, WorkerCallsAreQueuedInOrderAndNeverWait)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    auto view = std::make_shared<QtBatchView>(&window);
    auto batch = IdleBatch(window, view);

    std::atomic<bool> returned{false};
    std::thread worker([&] {
        CallEverything(*view, *batch->Lane(0).m_target, 3);
        returned.store(true);
    });
    const uint32_t start = GetTickCount();
    while (!returned.load() && GetTickCount() - start < 20000)
        Sleep(1);
    worker.join();
    ASSERT_TRUE(returned.load()) << "a worker waited for the window thread";
    EXPECT_EQ(window.windowTitle(), QString()) << "nothing reached the window before it pumped";

    ASSERT_TRUE(PumpUntil([&] { return LogRows(window) == 3; }));
    EXPECT_EQ(window.windowTitle(), "Converting 1/1");
    EXPECT_EQ(qobject_cast<QLabel*>(window.GetDlgItem(IDC_SOURCE))->text(), "/music/a.mp4");
    EXPECT_EQ(qobject_cast<QLabel*>(window.GetDlgItem(IDC_FILE_PERCENT))->text(), "50.00%");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(CellText(window, row, 3), QString("line %1").arg(row));
    batch->Lane(0).m_running.store(false);
}

// A worker that outlives the window: its calls, queued before and made after the window
// was deleted, are dropped without touching it.
TEST(QtBatchView, AViewOutlivingTheWindowDropsWhatArrives)
{
    auto window = std::make_unique<CConvProgWindow>();
    ASSERT_TRUE(window->Create());
    auto view = std::make_shared<QtBatchView>(window.get());
    auto batch = IdleBatch(*window, view);
    MessageTarget& target = *batch->Lane(0).m_target;

    std::thread before([&] { CallEverything(*view, target, 50); });
    before.join();
    window.reset();
    std::thread after([&] {
        CallEverything(*view, target, 50);
        view->AddLogLine("late", LogError);
        view->EndDialog(0);
    });
    after.join();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    batch->Lane(0).m_running.store(false);
    SUCCEED() << "nothing reached a deleted window";
}

// A flood of lines from a worker ends up complete and in order, appended in batches.
TEST(QtBatchView, AFloodOfLinesArrivesCompleteAndInOrder)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    auto view = std::make_shared<QtBatchView>(&window);
    auto batch = IdleBatch(window, view);
    MessageTarget& target = *batch->Lane(0).m_target;
    constexpr int kLines = 20000;
    std::thread worker([&] {
        for (int i = 0; i < kLines; ++i)
            target.Post(Message{WM_CONV_LOG, std::string("flood ") + std::to_string(i), int(LogWarning)});
    });
    ASSERT_TRUE(PumpUntil([&] { return LogRows(window) == kLines; }));
    worker.join();
    EXPECT_EQ(CellText(window, 0, 3), "flood 0");
    EXPECT_EQ(CellText(window, kLines - 1, 3), QString("flood %1").arg(kLines - 1));
    EXPECT_EQ(CellText(window, kLines - 1, 1).trimmed().toInt() - CellText(window, 0, 1).trimmed().toInt(),
              kLines - 1);
}

} // namespace
