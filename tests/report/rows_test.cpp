/*
 * Checks the row side of the report list: creation styles, number cells, state filters, removal,
 * cell colours, the hint of an empty list, and filling from another thread. Many tests start from
 * AddStatefulRows or a few AddFile calls, act through the list's methods, and read the result back
 * by getters, by the names in column 0 or from a grabbed image. The row state flags come in
 * opposite pairs such as selected and unselected, and the same flags serve as filter and as the
 * states to apply.
 */
#include "report_fixture.h"
#include "report_tests.h"

#include "ui/dialog_builder.h"
#include "ui/report/empty_hint.h"
#include "ui/report/list_busy.h"
#include "ui/report/theme.h"

#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

// None of the row background colours expected below equals this, so a red cell is one that a test
// has set.
constexpr COLORREF kRed = Rgb(255, 0, 0);

// Five rows; rows 1 and 3 selected, row 3 checked and focused.
void AddStatefulRows(ListWindow& window)
{
    // The filter, bulk and removal tests count on this exact layout: 0, 2 and 4 stay plain, 1 is
    // selected, and 3 has all three states.
    for (int i = 0; i < 5; ++i)
        window.AddFile(QString("r%1").arg(i));
    CReportCtrl& list = window.list();
    list.ApplyRowStates(1, ROWSTATE_SELECTED);
    list.ApplyRowStates(3, ROWSTATE_SELECTED | ROWSTATE_CHECKED | ROWSTATE_FOCUSED);
}

} // namespace

void RowsTest::createForcesStyles()
{
    QWidget parent;
    parent.resize(400, 300);
    // Declared after its parent so that it is destroyed first. In the other order the parent would
    // delete a child that lives on the stack.
    CReportCtrl list;
    QVERIFY(list.Create(&parent, 1003, nullptr, LVS_NOCOLUMNHEADER | LVS_EDITLABELS | LVS_SMALLICON | LVS_NOSCROLL));
    // Of the four styles passed in, just the missing header survives; label editing, small icons
    // and the scroll ban are dropped.
    QCOMPARE(list.GetStyle(), uint32_t(0x50300001 | LVS_NOCOLUMNHEADER));
    // Without a rectangle the list fills its parent.
    QCOMPARE(list.geometry(), parent.rect());
    QCOMPARE(GetDlgCtrlID(&list), 1003);
    QVERIFY(list.header()->isHidden());
    // With the header hidden there is nothing to click, and the call reports that by returning
    // false.
    QVERIFY(!list.EnableHeaderSort(true));
    // The return value is the style before the call. The earlier bits stay set beside the new one:
    // 0x22 | 0x01 = 0x23.
    QCOMPARE(list.SetExtendedStyle(LVS_EX_GRIDLINES), uint32_t(0x22));
    QCOMPARE(list.GetExtendedStyle(), uint32_t(0x23));
}

void RowsTest::cellNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("text");
    // A precision of -1 means as many decimals as needed. Zeros are trimmed after the decimal
    // point alone, so 100 must not become 1, and large values must not switch to an exponent.
    QTest::addRow("trimmed 2.5") << 2.5 << -1 << "2.5";
    QTest::addRow("trimmed 0") << 0.0 << -1 << "0";
    QTest::addRow("trimmed 3") << 3.0 << -1 << "3";
    QTest::addRow("trimmed 100 keeps its zeros") << 100.0 << -1 << "100";
    QTest::addRow("trimmed negative") << -0.25 << -1 << "-0.25";
    QTest::addRow("trimmed large") << 1e20 << -1 << "100000000000000000000";
    QTest::addRow("two decimals") << 2.5 << 2 << "2.50";
    QTest::addRow("no decimals rounds") << 2.75 << 0 << "3";
}

void RowsTest::cellNumbers()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(QString, text);
    ListWindow window;
    window.AddFile("a");
    QVERIFY(window.list().SetCellNumber(0, 5, value, precision));
    QCOMPARE(window.list().GetCellText(0, 5), text);
    // The list has one row and eight columns, so row 1 and column 8 are each one past the end and
    // are refused.
    QVERIFY(!window.list().SetCellNumber(1, 5, value, precision));
    QVERIFY(!window.list().SetCellNumber(0, 8, value, precision));
}

// A row must meet all the flags in a filter. An empty filter matches nothing, a flag together with
// its opposite matches nothing either, and ROWSTATE_ANY overrides whatever stands beside it.
void RowsTest::filters_data()
{
    QTest::addColumn<uint32_t>("filter");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstAfterMinus5");
    QTest::addColumn<int>("nextAfter1");
    QTest::addRow("nothing") << 0u << 0 << -1 << -1;
    QTest::addRow("any") << uint32_t(ROWSTATE_ANY) << 5 << 0 << 2;
    QTest::addRow("any wins") << uint32_t(ROWSTATE_ANY | ROWSTATE_SELECTED) << 5 << 0 << 2;
    // Rows 1 and 3 match. The search after row 1 starts behind it and so finds 3, not 1 again.
    QTest::addRow("selected") << uint32_t(ROWSTATE_SELECTED) << 2 << 1 << 3;
    QTest::addRow("unselected") << uint32_t(ROWSTATE_UNSELECTED) << 3 << 0 << 2;
    QTest::addRow("selected and unselected") << uint32_t(ROWSTATE_SELECTED | ROWSTATE_UNSELECTED) << 0 << -1 << -1;
    QTest::addRow("selected and checked") << uint32_t(ROWSTATE_SELECTED | ROWSTATE_CHECKED) << 1 << 3 << 3;
    QTest::addRow("focused") << uint32_t(ROWSTATE_FOCUSED) << 1 << 3 << 3;
    // Row 3 alone is checked and focused, which leaves rows 0, 1, 2 and 4.
    QTest::addRow("unchecked and unfocused") << uint32_t(ROWSTATE_UNCHECKED | ROWSTATE_UNFOCUSED) << 4 << 0 << 2;
}

void RowsTest::filters()
{
    QFETCH(uint32_t, filter);
    QFETCH(int, count);
    QFETCH(int, firstAfterMinus5);
    QFETCH(int, nextAfter1);
    ListWindow window;
    AddStatefulRows(window);
    CReportCtrl& list = window.list();
    QCOMPARE(list.CountRowsWith(filter), count);
    // A start below -1 is taken like -1, so the search begins at row 0.
    QCOMPARE(list.FindNextRowWith(filter, -5), firstAfterMinus5);
    QCOMPARE(list.FindNextRowWith(filter, 1), nextAfter1);
}

void RowsTest::bulkStateChanges()
{
    ListWindow window;
    AddStatefulRows(window);
    CReportCtrl& list = window.list();
    // The first argument picks the rows, the second is what they get, and the result is how many
    // rows were picked: 0, 2 and 4. Together with row 3, which had both states already, that makes
    // 4 rows selected and checked.
    QCOMPARE(list.ApplyStatesToRows(ROWSTATE_UNSELECTED, ROWSTATE_SELECTED | ROWSTATE_CHECKED), 3);
    QCOMPARE(list.CountRowsWith(ROWSTATE_SELECTED | ROWSTATE_CHECKED), 4); // row 1 was selected, not checked
    QCOMPARE(list.CountRowsWith(ROWSTATE_SELECTED), 5);
    QCOMPARE(list.ApplyStatesToRows(ROWSTATE_ANY, ROWSTATE_UNSELECTED | ROWSTATE_UNFOCUSED), 5);
    QCOMPARE(list.CountRowsWith(ROWSTATE_UNSELECTED | ROWSTATE_UNFOCUSED), 5);
    // Nothing to apply, or a filter that matches nothing, counts as 0 rows. The single-row call
    // reports the same kind of no-op, and a row past the end, as false.
    QCOMPARE(list.ApplyStatesToRows(ROWSTATE_ANY, 0), 0);
    QCOMPARE(list.ApplyStatesToRows(0, ROWSTATE_SELECTED), 0);
    QVERIFY(!list.ApplyRowStates(2, 0));
    QVERIFY(!list.ApplyRowStates(5, ROWSTATE_SELECTED));
}

void RowsTest::removingRows()
{
    ListWindow window;
    AddStatefulRows(window);
    CReportCtrl& list = window.list();
    QCOMPARE(list.RemoveRows(ROWSTATE_SELECTED), 2);
    QCOMPARE(window.Names(), (QStringList{"r0", "r2", "r4"}));
    // The selected rows are gone and their neighbours did not inherit the selection, so a second
    // call finds nothing.
    QCOMPARE(list.RemoveRows(ROWSTATE_SELECTED), 0);

    list.RemoveRow(0, true); // the next row, r2, becomes selected and moves up
    QCOMPARE(window.Names(), (QStringList{"r2", "r4"}));
    QCOMPARE(list.FindNextRowWith(ROWSTATE_SELECTED, -1), 0);
    // The record belongs to the row and not to its index: r2 was added third and still points to
    // entry 2 after moving to row 0.
    QCOMPARE(list.GetRowUserData(0), static_cast<void*>(&window.entry(2)));

    // Removing the edited row discards the edit; removing another commits it.
    list.EnableCellEditing(true);
    // Row 1 is edited while row 0 is removed, so the open text must be committed and the row then
    // moves up to 0.
    QVERIFY(list.OpenCellEditor(1, 0));
    list.GetCellEditor()->setText("kept");
    list.RemoveRow(0, false);
    QCOMPARE(window.Names(), (QStringList{"kept"}));
    QVERIFY(list.OpenCellEditor(0, 0));
    list.GetCellEditor()->setText("lost");
    list.RemoveRow(0, false);
    // One message for two edits: the commit is reported, the discarded edit is not.
    QCOMPARE(int(window.received.size()), 1);
    // The fixture read this text during the message, so the list has stored the new text before it
    // tells its owner.
    QCOMPARE(window.received[0].cellText, QString("kept"));

    window.AddFile("x");
    window.AddFile("y");
    QCOMPARE(list.RemoveRows(ROWSTATE_ANY), 2);
    QCOMPARE(list.GetItemCount(), 0);
    // Queries on a row that does not exist answer with null or -1.
    QCOMPARE(list.GetRowUserData(0), nullptr);
    QCOMPARE(list.GetCellImage(0, 0), -1);
}

// With 3 rows and 8 columns, -1 stands for all rows or all columns. A row index past the end acts
// as -1 too, so row 3 colours the column in all 3 rows.
void RowsTest::colourAddressing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("redCells");
    QTest::addRow("one cell") << 1 << 2 << 1;
    QTest::addRow("whole row") << 1 << -1 << 8;
    QTest::addRow("column in every row") << -1 << 2 << 3;
    QTest::addRow("row beyond the list: every row") << 3 << 2 << 3;
    QTest::addRow("every cell") << -1 << -1 << 24;
}

void RowsTest::colourAddressing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, redCells);
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    for (int i = 0; i < 3; ++i)
        window.AddFile(QString("r%1").arg(i));
    // Taken before any cell is coloured, to compare with after the reset at the end.
    const COLORREF defaultText = list.GetCellTextColor(0, 0);

    list.SetCellTextColor(row, column, kRed, true);
    list.SetCellBackColor(row, column, kRed, false);
    int red = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Text and background must pick exactly the same cells for the same row and column
            // arguments.
            QCOMPARE(list.GetCellTextColor(r, c) == kRed, list.GetCellBackColor(r, c) == kRed);
            red += list.GetCellTextColor(r, c) == kRed;
        }
    }
    QCOMPARE(red, redCells);
    // kSystemColor takes a set colour off again. In the "every cell" case the cell (2, 7) was red
    // until this call.
    list.SetCellTextColor(-1, -1, kSystemColor, false);
    QCOMPARE(list.GetCellTextColor(2, 7), defaultText);
}

void RowsTest::bandedColoursArePainted()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.AddFile("even");
    window.AddFile("odd");
    window.AddFile("flagged", 1.0, 44100, 2, 1);
    window.AddFile("odd again");
    // Column 3 becomes the sorted column, which RefreshRowColors(true) tints on top of the
    // banding.
    list.GetSortKeys() = {ColumnSortInfo{3, 1}};

    list.RefreshRowColors(true);
    QCOMPARE(list.GetCellBackColor(0, 0), Rgb(255, 255, 255));
    QCOMPARE(list.GetCellBackColor(0, 3), Rgb(241, 242, 247));
    QCOMPARE(list.GetCellBackColor(1, 0), Rgb(244, 245, 252));
    QCOMPARE(list.GetCellBackColor(1, 3), Rgb(227, 230, 242));
    // The flag wins over both band and tint: this cell is in an even row and in the sorted column,
    // yet it has the plain flag colour.
    QCOMPARE(list.GetCellBackColor(2, 3), Rgb(255, 225, 241));
    list.RefreshRowColors(false);
    // With false the tint goes and the cell falls back to the colour of its odd row.
    QCOMPARE(list.GetCellBackColor(1, 3), Rgb(244, 245, 252));

    // The delegate paints them: a pixel inside the flagged row, away from its text.
    const QRect flagged = list.visualRect(list.model()->index(2, 1));
    const QImage image = list.viewport()->grab().toImage();
    QCOMPARE(image.pixelColor(flagged.right() - 2, flagged.center().y()), QColor(255, 225, 241));
    // The cell in column 6 is empty, so even a pixel near its left edge is pure background.
    const QRect odd = list.visualRect(list.model()->index(1, 6));
    QCOMPARE(image.pixelColor(odd.left() + 2, odd.center().y()), QColor(244, 245, 252));
}

void RowsTest::emptyListHint()
{
    QCOMPARE(EmptyListHintText(0), QString("Add files with the \"Add Files\" toolbar button or F6, or drop files and folders here"));
    // One text holds for a span of 6000, and the four texts repeat after 24000.
    QCOMPARE(EmptyListHintText(5999), EmptyListHintText(0));
    QCOMPARE(EmptyListHintText(6000), QString("Right click items in the file list, then click the floating popup "
                                              "menu to perform various file operations"));
    QCOMPARE(EmptyListHintText(12000), QString("Click the column header to sort the file list"));
    QCOMPARE(EmptyListHintText(18000), QString("Right click the column header, then click the floating popup menu "
                                               "to show/hide columns"));
    QCOMPARE(EmptyListHintText(24000), EmptyListHintText(0));
    // The largest value must not break the cycle: 4294967295 / 6000 is 715827, whose remainder by
    // 4 is 3, so it shows the same text as 18000.
    QCOMPARE(EmptyListHintText(0xFFFFFFFFu), EmptyListHintText(0xFFFFFFFFu / 6000 % 4 * 6000));

    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor hint(106, 106, 255);
    // An empty list alone does not show the hint; it has to be switched on, and the first row
    // hides it again.
    QVERIFY(!HasPixel(list.viewport()->grab().toImage(), hint));
    list.SetEmptyListHint(true);
    QVERIFY(HasPixel(list.viewport()->grab().toImage(), hint));
    window.AddFile("one");
    QVERIFY(!HasPixel(list.viewport()->grab().toImage(), hint));
    QCOMPARE(ApplyThemeIfActive(&list, "ListView", "Explorer", nullptr), 1);
}

void RowsTest::workerThreadFillsAndSorts()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    list.GetSortKeys() = {ColumnSortInfo{3, 0}};
    // Full size from the start, so the addresses given to the rows stay valid while the thread
    // runs.
    std::deque<FileEntry> entries(50);
    std::atomic<bool> done{false};
    std::atomic<bool> busySeen{false};
    std::thread loader([&] {
        for (int i = 0; i < 50; ++i) {
            // Sizes run from 0 to 6 and repeat, so the sort has many ties to deal with.
            entries[size_t(i)].sizeMB = i % 7;
            const int row = list.InsertRow(LVIF_TEXT | LVIF_PARAM, list.GetItemCount(), QString("f%1").arg(i, 2, 10,
                                           QChar('0')), 0, 0, -1, &entries[size_t(i)]);
            list.SetCellNumber(row, 3, entries[size_t(i)].sizeMB, 2);
            list.SetCellTextColor(row, 2, kRed, true);
        }
        list.SortRowRange(0, list.GetItemCount() - 1, true);
        // Read after the sort has returned. The release store to done below makes the value
        // visible to the test thread once it has seen done.
        busySeen = g_listBusy.load(std::memory_order_acquire);
        done.store(true, std::memory_order_release);
    });
    // Polling keeps events running on this thread. A bare join() would stop them, and a list call
    // waiting for this thread could then never return.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(std::memory_order_acquire), 20000);
    loader.join();

    QVERIFY(!busySeen);
    QCOMPARE(list.GetItemCount(), 50);
    // Larger than any size used, so the first row passes. Sizes may repeat but must never rise, as
    // the key is descending.
    double previous = 1e9;
    for (int row = 0; row < 50; ++row) {
        const double size = static_cast<FileEntry*>(list.GetRowUserData(row))->sizeMB;
        QVERIFY(size <= previous);
        // Number text, colour and record must still belong together after the rows have moved.
        QCOMPARE(list.GetCellText(row, 3), QString::number(size, 'f', 2));
        QCOMPARE(list.GetCellTextColor(row, 2), kRed);
        previous = size;
    }
    // The report of the sort may arrive later than the thread's end, so wait for it.
    QTRY_VERIFY(!window.received.empty());
    QCOMPARE(window.received.back().id, WM_LIST_SORTED);
}
