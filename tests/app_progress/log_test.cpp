/*
 * Checks the log list of the progress window through its visible cells: the tests add lines with
 * AddLogLine, call FlushLog, then read the rows back. Column 1 holds the line number, column 2 the
 * time and column 3 the description, whose colours and width are checked too. The fixture sets a
 * fixed application palette before a test creates its window, so expected colours do not depend on
 * the desktop. Line numbers are shared by the windows of one process, so the tests compare them
 * with the first number they read, not with a constant.
 */
#include "progress_test_support.h"
#include "contrast_ratio.h"

#include "app/progress_window.h"
#include "engine/messages.h"
#include "ui/report/color_ref.h"
#include "ui/report/report_ctrl.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Reads a padded number cell as decimal: "012 " gives 12. Text that is no number gives 0.
int Number(const QString& cell)
{
    return cell.trimmed().toInt();
}

QPalette LightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    return palette;
}

QPalette DarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Window, QColor(45, 45, 45));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return palette;
}

QColor TextColour(const CConvProgWindow& w, int row)
{
    return ColorFromRef(w.LogList()->GetCellTextColor(row, 3));
}

QColor BackColour(const CConvProgWindow& w, int row)
{
    return ColorFromRef(w.LogList()->GetCellBackColor(row, 3));
}

struct LogTest : ::testing::Test {
    void SetUp() override { QApplication::setPalette(LightPalette()); }
    // A default palette drops the test's colours, so they do not leak into whatever runs next in
    // this process.
    void TearDown() override { QApplication::setPalette(QPalette()); }
};

// Line numbers go on across Clear and across windows: the counter belongs to the run.
TEST_F(LogTest, NumbersGoOnAcrossClearAndAcrossWindows)
{
    // Declared outside the block because it must outlive the first window.
    int first = 0;
    {
        CConvProgWindow window;
        ASSERT_TRUE(window.Create());
        for (int i = 0; i < 3; ++i)
            window.AddLogLine(QString("line %1").arg(i), LogInfo);
        window.FlushLog();
        ASSERT_EQ(LogRows(window), 3);
        // Earlier tests in the same process may already have used numbers, so the start is read,
        // not assumed to be 1.
        first = Number(CellText(window, 0, 1));
        // The padding is a minimum width: 7 gives "007 ", while 1000 would give four digits.
        EXPECT_EQ(CellText(window, 0, 1), QString::asprintf("%03d ", first)) << "three digits and a blank";
        EXPECT_EQ(Number(CellText(window, 2, 1)), first + 2);
        EXPECT_EQ(CellText(window, 2, 3), "line 2");
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(CellText(window, 0, 2)).hasMatch());

        ButtonOf(window, 1096)->click();
        EXPECT_EQ(LogRows(window), 0);
        window.AddLogLine("after clear", LogInfo);
        window.FlushLog();
        ASSERT_EQ(LogRows(window), 1);
        // The three lines took first to first + 2; clearing neither uses up a number nor gives one
        // back.
        EXPECT_EQ(Number(CellText(window, 0, 1)), first + 3);
    }
    // The first window is destroyed by now, so the count cannot be living in it.
    CConvProgWindow next;
    ASSERT_TRUE(next.Create());
    next.AddLogLine("next batch", LogInfo);
    next.FlushLog();
    EXPECT_EQ(Number(CellText(next, 0, 1)), first + 4);
}

// The light palette gives the classic colours; each line's level picks its colour and
// every other row has the light band.
TEST_F(LogTest, LevelsAndBandsInTheLightPalette)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    // 7 stands for a level outside the three named ones.
    const int levels[] = {LogInfo, LogWarning, LogError, 7};
    for (int level : levels)
        window.AddLogLine("level line", level);
    window.FlushLog();
    EXPECT_EQ(TextColour(window, 0), QColor(0, 0, 255));
    EXPECT_EQ(TextColour(window, 1), QColor(153, 0, 0));
    EXPECT_EQ(TextColour(window, 2), QColor(255, 0, 0));
    EXPECT_EQ(TextColour(window, 3), QColor(Qt::black)) << "another level keeps the text colour";
    EXPECT_EQ(BackColour(window, 0), QColor(Qt::white));
    EXPECT_EQ(BackColour(window, 1), QColor(243, 245, 252));
    EXPECT_EQ(BackColour(window, 2), QColor(Qt::white));
    EXPECT_EQ(BackColour(window, 3), QColor(243, 245, 252));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(*static_cast<int*>(window.LogList()->GetRowUserData(row)), levels[row]) << "item data is the level";
}

// A dark palette, also one switched to while lines are shown, keeps every line readable
// and the bands apart.
TEST_F(LogTest, EveryLevelReadsInADarkPalette)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    window.AddLogLine("before the switch", LogInfo);
    window.FlushLog();
    window.setPalette(DarkPalette());
    // The list gets the palette directly as well, since the colours under test are read from it.
    window.LogList()->setPalette(DarkPalette());
    QCoreApplication::processEvents();
    window.AddLogLine("warning", LogWarning);
    window.AddLogLine("error", LogError);
    window.AddLogLine("info", LogInfo);
    window.FlushLog();
    // Row 0 was added under the light palette, so it passes only if its colours follow the switch.
    for (int row = 0; row < LogRows(window); ++row) {
        SCOPED_TRACE(row);
        // 4.5 is the WCAG AA minimum contrast for normal text.
        EXPECT_GE(Contrast(TextColour(window, row), BackColour(window, row)), 4.5);
        EXPECT_LT(Luminance(BackColour(window, row)), 0.1) << "the rows stay dark";
    }
    // Rows 0 and 1 are neighbours and so lie in different bands; rows 1 and 2 hold the warning and
    // the error.
    EXPECT_NE(BackColour(window, 0), BackColour(window, 1));
    EXPECT_NE(TextColour(window, 1), TextColour(window, 2));
}

// The description column grows to the widest new line; a flood of lines arrives in one go.
TEST_F(LogTest, DescriptionColumnFitsTheNewLines)
{
    CConvProgWindow window;
    ASSERT_TRUE(window.Create());
    const int before = window.LogList()->GetColumnWidth(3);
    const QString wide(300, 'W');
    window.AddLogLine("short", LogInfo);
    // Both lines go in with one flush, so the fit must take the widest of them.
    window.AddLogLine(wide, LogInfo);
    window.FlushLog();
    const int fitted = window.LogList()->GetColumnWidth(3);
    EXPECT_GT(fitted, before);
    // Measured in the list's own font; the column may be wider, which leaves room for cell
    // margins.
    EXPECT_GE(fitted, window.LogList()->fontMetrics().horizontalAdvance(wide));
    window.AddLogLine("short again", LogInfo);
    window.FlushLog();
    EXPECT_EQ(window.LogList()->GetColumnWidth(3), fitted) << "a shorter line leaves the column alone";
}

} // namespace
