/*
 * Feeds progress, log and done messages straight to the batch's handlers and presses its pause and
 * cancel handlers, with no worker thread started. The state a real run would have built up is set
 * by hand instead: m_running, the start ticks and the audio lengths. What the handlers show is
 * then read back from the recorder by control id. Because HandleMessage is called on the test
 * thread, the results can be checked as soon as the call returns.
 */
#include "batch/progress_controls.h"
#include "batch_harness.h"

#include "engine/messages.h"

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so each starts with an empty recorder and a batch of
// its own. SetUp marks the batch as running because progress messages are dropped otherwise.
struct Handlers : ::testing::Test {
    BatchRun run;
    void SetUp() override { run.prog->m_running = true; }
    void Progress(float file, float overall)
    {
        // Both values are percentages from 0 to 100, not fractions. The message bypasses the
        // queue, so nothing has to be pumped.
        Message msg{WM_CONV_PROGRESS, file, overall};
        run.prog->HandleMessage(msg);
    }
};

TEST_F(Handlers, ProgressShowsClampedPercentagesAndBars)
{
    // The text rounds to two decimals while the bar drops the fraction: 42.999 shows as "43.00%"
    // with the bar at 42. Numbers below ten are padded with a space so the text keeps its width.
    // Values above 100 are held at 100 in both.
    const struct {
        float file, overall;
        const char* fileText;
        const char* overallText;
        int fileBar, overallBar;
    } cases[] = {
        {0.0f, 0.0f, " 0.00%", " 0.00%", 0, 0},
        {5.2f, 42.999f, " 5.20%", "43.00%", 5, 42},
        {99.5f, 100.0f, "99.50%", "100.00%", 99, 100},
        // The estimate of the output length was too low.
        {130.0f, 101.0f, "100.00%", "100.00%", 100, 100},
    };
    for (const auto& c : cases) {
        Progress(c.file, c.overall);
        EXPECT_EQ(run.view->Text(IDC_FILE_PERCENT), c.fileText);
        EXPECT_EQ(run.view->Text(IDC_OVERALL_PERCENT), c.overallText);
        EXPECT_EQ(run.view->bars[IDC_FILE_BAR], c.fileBar);
        EXPECT_EQ(run.view->bars[IDC_OVERALL_BAR], c.overallBar);
    }
}

TEST_F(Handlers, ProgressIsIgnoredOnceTheBatchStopped)
{
    // A progress message can still be waiting when the batch ends, and must not paint over the
    // final figures. The maps are tested with empty() because indexing them would itself add an
    // entry.
    run.prog->m_running = false;
    Progress(50.0f, 50.0f);
    EXPECT_TRUE(run.view->texts.empty());
    EXPECT_TRUE(run.view->bars.empty());
}

TEST_F(Handlers, TimesAndSpeedsChangeOnEveryTenthProgressMessage)
{
    // Start ticks set 5.5 s into the past take the place of a real wait.
    run.prog->m_fileStartTick = GetTickCount() - 5500;
    run.prog->m_batchStartTick = GetTickCount() - 5500;
    // 11 s of audio over at least 5.5 s gives a speed of at most 2.0, and a total of zero must
    // give a speed of zero.
    run.prog->m_fileSeconds = 11.0f;
    run.prog->m_overallSeconds = 0.0f;
    // The message counter runs over the whole program: find the next tenth message.
    int sent = 0;
    // One of any ten messages in a row is a tenth one, so ten tries are enough. The loop stops
    // right on it, which the count of nine further down relies on.
    while (run.view->Text(IDC_FILE_ELAPSED).empty() && sent < 10) {
        Progress(50.0f, 50.0f);
        ++sent;
    }
    // Has to stop the test on failure, since std::stof throws on an empty string.
    ASSERT_FALSE(run.view->Text(IDC_FILE_ELAPSED).empty());
    // Half done: the time left equals the time elapsed.
    EXPECT_EQ(run.view->Text(IDC_FILE_LEFT), run.view->Text(IDC_FILE_ELAPSED));
    EXPECT_EQ(run.view->Text(IDC_OVERALL_LEFT), run.view->Text(IDC_OVERALL_ELAPSED));
    // The seconds are left open because a slow machine may add some.
    EXPECT_EQ(run.view->Text(IDC_FILE_ELAPSED).substr(0, 6), "00:00:");
    const std::string speed = run.view->Text(IDC_FILE_SPEED);
    // Six places for the number and one for the x, as in "  2.00x".
    ASSERT_EQ(speed.size(), 7u);
    EXPECT_EQ(speed.front(), ' ');
    EXPECT_EQ(speed.back(), 'x');
    EXPECT_GT(std::stof(speed), 0.0f);
    EXPECT_LE(std::stof(speed), 2.0f) << "11 s of audio in at least 5.5 s";
    EXPECT_EQ(run.view->Text(IDC_OVERALL_SPEED), "  0.00x");

    // Emptying the recorded texts makes the next write visible. The last message sent was a tenth
    // one, so the nine that follow must leave the times alone and the one after them must bring
    // them back.
    run.view->texts.clear();
    for (int i = 0; i < 9; ++i)
        Progress(60.0f, 60.0f);
    EXPECT_TRUE(run.view->Text(IDC_FILE_ELAPSED).empty()) << "only the percentages follow every message";
    EXPECT_EQ(run.view->Text(IDC_FILE_PERCENT), "60.00%");
    Progress(60.0f, 60.0f);
    EXPECT_FALSE(run.view->Text(IDC_FILE_ELAPSED).empty());
}

TEST_F(Handlers, NoTimeLeftIsEstimatedFromZeroPercent)
{
    run.prog->m_fileStartTick = GetTickCount() - 5500;
    run.prog->m_batchStartTick = GetTickCount() - 5500;
    // Left time is worked out from the share already done, which gives nothing to go on at 0
    // percent. The filled elapsed fields prove that a tenth message did arrive, so the empty left
    // fields are not just a missing update.
    for (int i = 0; i < 10 && run.view->Text(IDC_FILE_ELAPSED).empty(); ++i)
        Progress(0.0f, 0.0f);
    EXPECT_FALSE(run.view->Text(IDC_FILE_ELAPSED).empty());
    EXPECT_FALSE(run.view->Text(IDC_OVERALL_ELAPSED).empty());
    EXPECT_TRUE(run.view->Text(IDC_FILE_LEFT).empty());
    EXPECT_TRUE(run.view->Text(IDC_OVERALL_LEFT).empty());
}

TEST_F(Handlers, LogLinesKeepTheirTextAndLevel)
{
    for (int level : {LogInfo, LogWarning, LogError}) {
        Message msg{WM_CONV_LOG, std::string("line ") + std::to_string(level), level};
        run.prog->HandleMessage(msg);
    }
    // Only the low 16 bits carry the level: 0x10002 & 0xFFFF is 2, the value of LogError.
    Message wide{WM_CONV_LOG, std::string("low 16 bits"), 0x10002};
    run.prog->HandleMessage(wide);
    ASSERT_EQ(run.view->log.size(), 4u);
    EXPECT_EQ(run.view->log[1].text, "line 1");
    EXPECT_EQ(run.view->log[1].level, LogWarning);
    EXPECT_EQ(run.view->log[2].level, LogError);
    EXPECT_EQ(run.view->log[3].level, LogError);
}

TEST_F(Handlers, BatchDoneFillsTheFinalFigures)
{
    // 62000 ms is one minute and two seconds, hence "00:01:02" below.
    run.prog->m_fileStartTick = GetTickCount() - 62000;
    run.prog->m_batchStartTick = GetTickCount() - 62000;
    // An outdated time is planted so that a handler which merely kept the last shown text would be
    // caught.
    run.view->texts[IDC_FILE_ELAPSED] = "00:00:51";
    Message done{WM_CONV_DONE, 0, 0};
    run.prog->HandleMessage(done);
    EXPECT_FALSE(run.prog->m_running);
    EXPECT_TRUE(run.prog->Finished());
    // No progress message was sent in this test, so the full percentages and bars come from the
    // done handler itself.
    EXPECT_EQ(run.view->Text(IDC_FILE_PERCENT), "100.00%");
    EXPECT_EQ(run.view->Text(IDC_OVERALL_PERCENT), "100.00%");
    EXPECT_EQ(run.view->bars[IDC_FILE_BAR], 100);
    EXPECT_EQ(run.view->bars[IDC_OVERALL_BAR], 100);
    EXPECT_EQ(run.view->Text(IDC_FILE_LEFT), "00:00:00");
    EXPECT_EQ(run.view->Text(IDC_OVERALL_LEFT), "00:00:00");
    EXPECT_EQ(run.view->Text(IDC_FILE_ELAPSED), "00:01:02") << "the final elapsed time, not the last shown";
    EXPECT_EQ(run.view->Text(IDC_OVERALL_ELAPSED), "00:01:02");
    EXPECT_TRUE(run.view->enabled[IDC_PAUSE_BUTTON]);
    EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], "Open Dir");
    EXPECT_EQ(run.view->buttons[IDC_CANCEL_BUTTON], "Finish");
    EXPECT_EQ(run.view->captions.back(), "Finished Converting");
    ASSERT_FALSE(run.view->log.empty());
    EXPECT_EQ(run.view->log.back().text, "Finished converting, all done");
    EXPECT_EQ(run.view->log.back().level, LogInfo);
}

// However few progress messages came, the finished window shows the real speeds.
TEST_F(Handlers, BatchDoneShowsTheFinalSpeeds)
{
    // Speed is seconds of audio over seconds elapsed: 30 s in 500 ms is 60x, and 200 s in 2000 ms
    // is 100x. File and batch differ in the second case so that mixing them up would show.
    const struct {
        uint32_t fileMs, batchMs;
        float fileAudio, batchAudio;
        double fileSpeed, batchSpeed;
    } cases[] = {
        {500, 500, 30.0f, 30.0f, 60.0, 60.0},
        {400, 2000, 20.0f, 200.0f, 50.0, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileMs);
        // The done message ends a batch, so each case needs a new one.
        BatchRun fresh;
        fresh.prog->m_running = true;
        fresh.prog->m_fileSeconds = c.fileAudio;
        fresh.prog->m_overallSeconds = c.batchAudio;
        const uint32_t now = GetTickCount();
        fresh.prog->m_fileStartTick = now - c.fileMs;
        fresh.prog->m_batchStartTick = now - c.batchMs;
        Message done{WM_CONV_DONE, 0, 0};
        fresh.prog->HandleMessage(done);
        // The clock may move on a little while the test runs: a tenth of a second at most.
        EXPECT_NEAR(std::stod(fresh.view->Text(IDC_FILE_SPEED)), c.fileSpeed, c.fileSpeed * 0.1 / (c.fileMs / 1000.0));
        // A late clock lowers the speed: 200 s of audio over 2.1 s instead of 2 s gives about
        // 95.2, inside the tolerance of 100 * 0.1 / 2 = 5. std::stod skips the padding and stops
        // at the x.
        EXPECT_NEAR(std::stod(fresh.view->Text(IDC_OVERALL_SPEED)), c.batchSpeed,
                    c.batchSpeed * 0.1 / (c.batchMs / 1000.0));
        EXPECT_EQ(fresh.view->Text(IDC_FILE_LEFT), "00:00:00");
    }
}

TEST_F(Handlers, PauseTogglesWhileRunningOnly)
{
    // The result tells whether the press was used for pausing or resuming, so it is true in both
    // directions.
    EXPECT_TRUE(run.prog->TogglePause());
    EXPECT_TRUE(run.prog->m_paused);
    EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], "Resume");
    EXPECT_TRUE(run.prog->TogglePause());
    EXPECT_FALSE(run.prog->m_paused);
    EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], "Pause");
    run.prog->m_running = false;
    EXPECT_FALSE(run.prog->TogglePause()) << "the window opens the folder instead";
    EXPECT_FALSE(run.prog->m_paused);
}

// No to the question leaves the batch as it was: running, or paused by the user.
TEST_F(Handlers, CancelAnsweredNoLeavesThePauseAsItWas)
{
    ScriptedBoxes boxes(IDNO);
    // Both rounds share one batch and one set of boxes, so the unpaused round must come first and
    // the number of questions grows from 1 to 2.
    for (const bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore);
        if (pausedBefore)
            run.prog->TogglePause();
        run.prog->OnCancel();
        ASSERT_EQ(boxes.asked.size(), pausedBefore ? 2u : 1u);
        EXPECT_EQ(boxes.asked.back(), "Do You Want to Cancel?");
        // The low four bits of the flags hold the set of buttons; icon and default button lie
        // above them and are left open.
        EXPECT_EQ(boxes.flags.back() & 0xF, unsigned(MB_YESNO));
        EXPECT_TRUE(run.prog->m_running);
        EXPECT_EQ(run.prog->m_paused.load(), pausedBefore);
        EXPECT_EQ(run.view->buttons[IDC_PAUSE_BUTTON], pausedBefore ? "Resume" : "Pause");
        // -1 is the recorder's starting value, so the dialog was not ended.
        EXPECT_EQ(run.view->endResult, -1);
    }
}

TEST_F(Handlers, CancelAfterTheBatchJustClosesTheWindow)
{
    // The answer is scripted although no question may come; the empty list of questions shows that
    // none did.
    ScriptedBoxes boxes(IDYES);
    run.prog->m_running = false;
    run.prog->OnCancel();
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(run.view->endResult, 0);
}

} // namespace
