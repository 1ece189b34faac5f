/*
 * Checks how the report list looks: the colours ListColorsOf derives from a palette, the pixels
 * drawn with them, tooltips on cut cells, and headings and column widths. The colour tests work on
 * two levels, first on the computed ListColors alone and then on a shown ListWindow whose viewport
 * is grabbed into an image. The tests that grab pixels or look for tooltips wait until the window
 * is exposed before they do so.
 */
#include "report_fixture.h"
#include "report_tests.h"
#include "plain_palette.h"

#include "ui/report/color_ref.h"
#include "ui/report/column_width.h"
#include "ui/report/image_list.h"
#include "ui/report/list_colors.h"
#include "ui/report/report_header.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QToolTip>
#include <cmath>

namespace {

// Same base and text as the "dark" row of everyPaletteKeepsTextReadable_data, so the contrast
// checked there also holds for the windows painted with it here.
QPalette DarkPalette()
{
    return PlainPalette(QColor(35, 38, 41), QColor(239, 240, 241));
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white, because the three
// weights add up to 1.
double Luminance(QColor color)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        // Undoes the sRGB gamma, with a straight line near black: channel 10 is 0.0392 and still
        // takes the linear branch, 11 is 0.0431 and takes the power.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // Taking max and min makes the order of the arguments irrelevant. The 0.05 keeps black from
    // dividing by zero and sets the upper end: 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Delivers the tooltip request at once instead of hovering and waiting. The point is in viewport
// coordinates, and sendEvent returns after the list has handled it.
void ShowToolTipAt(CReportCtrl& list, QPoint at)
{
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
}

} // namespace

void LookTest::lightPaletteGivesTheClassicColours()
{
    // Exact values, so that a change in how the bands are derived cannot shift the light look
    // unnoticed.
    const ListColors colors = ListColorsOf(PlainPalette(Qt::white, Qt::black));
    QCOMPARE(colors.evenCell, Rgb(255, 255, 255));
    QCOMPARE(colors.oddCell, Rgb(244, 245, 252));
    QCOMPARE(colors.evenSortedCell, Rgb(241, 242, 247));
    QCOMPARE(colors.oddSortedCell, Rgb(227, 230, 242));
    QCOMPARE(colors.flaggedRow, Rgb(255, 225, 241));
    QCOMPARE(colors.hintText, Rgb(106, 106, 255));
    QCOMPARE(colors.hintBack, Rgb(255, 255, 255));
}

void LookTest::everyPaletteKeepsTextReadable_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addRow("light") << QColor(Qt::white) << QColor(Qt::black);
    QTest::addRow("light grey") << QColor(252, 252, 252) << QColor(35, 38, 41);
    QTest::addRow("dark") << QColor(35, 38, 41) << QColor(239, 240, 241);
    QTest::addRow("black") << QColor(Qt::black) << QColor(Qt::white);
}

void LookTest::everyPaletteKeepsTextReadable()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    const ListColors colors = ListColorsOf(PlainPalette(base, text));
    // 7 is the WCAG contrast for enhanced legibility of normal text. It is asked of each
    // background a row can get, with the palette's own text colour on it.
    for (COLORREF band : {colors.evenCell, colors.oddCell, colors.evenSortedCell, colors.oddSortedCell,
                          colors.flaggedRow})
        QVERIFY2(Contrast(ColorFromRef(band), text) >= 7.0, qPrintable(ColorFromRef(band).name()));
    // The bands, the tint and the flag stay apart from each other.
    QVERIFY(colors.oddCell != colors.evenCell);
    QVERIFY(colors.oddSortedCell != colors.oddCell);
    QVERIFY(colors.evenSortedCell != colors.evenCell);
    const QColor flagged = ColorFromRef(colors.flaggedRow);
    // The flag has to stay reddish on dark bases too, not just differ from the bands.
    QVERIFY(flagged.red() > flagged.green());
    QVERIFY(Contrast(ColorFromRef(colors.hintText), ColorFromRef(colors.hintBack)) >= 3.0);
}

void LookTest::darkRowsArePaintedDark()
{
    ListWindow window;
    window.setPalette(DarkPalette());
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.AddFile("even");
    window.AddFile("odd");
    // The last argument is the entry's unreadable count, which turns this row into the flagged
    // one. By its index, 2, it would be an even row.
    window.AddFile("flagged", 1.0, 44100, 2, 1);
    list.RefreshRowColors(true);

    const ListColors colors = ListColorsOf(DarkPalette());
    const QImage image = list.viewport()->grab().toImage();
    // Columns 6 and 1 get no text from AddFile and are not the sort column, which is 0 here, so
    // the sampled pixels show the plain row background. Positions from visualRect match image
    // pixels as long as the device pixel ratio is 1.
    const QRect odd = list.visualRect(list.model()->index(1, 6));
    const QColor oddPixel = image.pixelColor(odd.left() + 2, odd.center().y());
    QCOMPARE(oddPixel, ColorFromRef(colors.oddCell));
    const QRect flagged = list.visualRect(list.model()->index(2, 1));
    QCOMPARE(image.pixelColor(flagged.right() - 2, flagged.center().y()), ColorFromRef(colors.flaggedRow));
    QCOMPARE(ColorFromRef(list.GetCellTextColor(1, 0)), QColor(239, 240, 241));
    QVERIFY(Contrast(oddPixel, QColor(239, 240, 241)) >= 7.0);
}

void LookTest::darkHintHasNoWhiteBox()
{
    ListWindow window;
    window.setPalette(DarkPalette());
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list.SetEmptyListHint(true);
    const QImage image = list.viewport()->grab().toImage();
    // HasPixel compares exactly, so this needs at least one pixel fully covered by a glyph;
    // blended edge pixels do not count.
    QVERIFY(HasPixel(image, ColorFromRef(ListColorsOf(DarkPalette()).hintText)));
    QVERIFY(!HasPixel(image, Qt::white));
}

void LookTest::cutCellsShowTheirTextAsTooltip()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString longName = "a rather long name of a file that cannot fit.mp4";
    window.AddFile(longName);
    window.AddFile("a.mp4");
    // Far too narrow for the long name but wide enough for "a.mp4", so the two rows give opposite
    // answers in the same column.
    list.SetColumnWidth(0, 90);

    ShowToolTipAt(list, CellPoint(list, 0, 0));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), longName);

    ShowToolTipAt(list, CellPoint(list, 1, 0));
    // The tooltip of row 0 is still up at this point, so the request on a cell that fits must take
    // it down. QToolTip hides after a short delay, hence the polling.
    QTRY_VERIFY(!QToolTip::isVisible());

    // Widened until it fits, the long name has no tooltip either.
    list.SetColumnWidth(0, -1);
    ShowToolTipAt(list, CellPoint(list, 0, 0));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void LookTest::headingsAreCutWithAnEllipsis()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* header = static_cast<ReportHeader*>(list.header());
    // At its normal width of 120 the heading is complete, which shows that the cut below comes
    // from the narrowing alone.
    QCOMPARE(header->ShownHeading(4), QString("Last Modified"));
    list.SetColumnWidth(4, 45);
    const QString shown = header->ShownHeading(4);
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // "Last Modified" has 13 characters and the ellipsis counts as one, so at least two letters
    // must have gone.
    QVERIFY(shown.size() < 13);
}

void LookTest::scaledWidthsFitTheHeadings_data()
{
    QTest::addColumn<int>("points");
    for (int points : {7, 8, 10, 12, 16, 22})
        QTest::addRow("%d pt", points) << points;
}

void LookTest::scaledWidthsFitTheHeadings()
{
    QFETCH(int, points);
    ListWindow window;
    CReportCtrl& list = window.list();
    QFont font = QApplication::font();
    font.setPointSize(points);
    // The header gets the same font as the list, because the widths below are scaled for that font
    // and the headings are measured in it.
    list.setFont(font);
    list.header()->setFont(font);
    ImageList arrows;
    QPixmap arrow(16, 16);
    arrow.fill(Qt::black);
    arrows.Add(QIcon(arrow));
    list.SetHeaderImageList(&arrows);
    for (int column = 0; column < 8; ++column) {
        list.SetColumnWidth(column, ScaleColumnWidth(kWidths[column], font));
        // Puts the arrow on all eight headings, so that each width has to hold its text and the
        // sort image together.
        list.SetHeaderSortImage(column, 0, false);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* header = static_cast<ReportHeader*>(list.header());
    for (int column = 0; column < 8; ++column) {
        QCOMPARE(header->ShownHeading(column), kHeadings[column]);
        // Small fonts must not shrink a column: even at 7 points the base width is the lower
        // limit.
        QVERIFY(list.GetColumnWidth(column) >= kWidths[column]);
    }
    // Zero stays zero and is not lifted to some minimum, so a column of no width keeps none when
    // scaled.
    QCOMPARE(ScaleColumnWidth(0, font), 0);
}

void LookTest::rowsFollowAChangeOfPalette()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.AddFile("even");
    window.AddFile("odd");
    const COLORREF red = Rgb(255, 0, 0);
    // A colour set by hand on one cell, to be told apart from the colours the palette gives to the
    // others.
    list.SetCellTextColor(1, 2, red, false);
    list.GetSortKeys() = {ColumnSortInfo{3, 1}};
    list.RefreshRowColors(true);

    // No RefreshRowColors follows, so the list itself must react to the new palette. The red cell
    // keeps its colour, and column 3, the sort key, keeps its tint in the dark shade.
    window.setPalette(DarkPalette());
    const ListColors dark = ListColorsOf(DarkPalette());
    QCOMPARE(ColorFromRef(list.GetCellTextColor(0, 0)), QColor(239, 240, 241));
    QCOMPARE(list.GetCellTextColor(1, 2), red);
    QCOMPARE(list.GetCellBackColor(0, 0), dark.evenCell);
    QCOMPARE(list.GetCellBackColor(1, 0), dark.oddCell);
    QCOMPARE(list.GetCellBackColor(1, 3), dark.oddSortedCell);
}
