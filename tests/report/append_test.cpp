/*
 * Loads rows into a report list from a second thread and types into its cell editor, checking that
 * the rows arrive intact and that neither loads nor page keys disturb the edit or the selection.
 * Each test builds its own ListWindow, fills it through AddFile, AppendRows or InsertRow, then
 * reads the outcome from the list's getters and from the messages gathered in window.received. A
 * loader thread reports its end through an atomic, and the main thread waits for that with events
 * running before it joins. Functions ending in _data supply the rows that the test of the same
 * name fetches.
 */
#include "report_fixture.h"
#include "report_tests.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

constexpr COLORREF kRed = Rgb(255, 0, 0);
constexpr COLORREF kPink = Rgb(255, 225, 241);

// The vectors are shorter than the row is wide, and of different lengths: four texts, three
// images, three text colours, one background colour. Checks on later columns thus show what a cell
// reports when its vector gives it nothing. The entry is kept as a bare pointer, so it must
// outlive its use through the row.
ReportRowData RowOf(const QString& name, FileEntry* entry)
{
    ReportRowData row;
    row.texts = {name, "/music/", "MP4", "1.50"};
    row.images = {0, -1, 3};
    row.textColors = {kSystemColor, kSystemColor, kRed};
    row.backColors = {kPink};
    row.userData = entry;
    return row;
}

} // namespace

void AppendTest::bulkAppendIsOneInsertion()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    window.AddFile("first.mp4");
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    // Sized once and not resized afterwards, so the addresses handed to the rows stay valid for
    // the comparisons below.
    std::deque<FileEntry> entries(300);
    // Here -2 means that the thread has not finished; the wait ends as soon as any other value is
    // stored.
    std::atomic<int> first{-2};
    std::thread loader([&] {
        std::vector<ReportRowData> rows;
        for (int i = 0; i < 300; ++i)
            rows.push_back(RowOf(QString("f%1.mp4").arg(i), &entries[size_t(i)]));
        first = list.AppendRows(std::move(rows));
    });
    // Polls while events are processed, so work that the append passes to this thread can run.
    // Joining first would block that work.
    QTRY_VERIFY_WITH_TIMEOUT(first.load() != -2, 20000);
    loader.join();

    // first.mp4 already holds row 0, so the 300 new rows take 1 to 300 and the count becomes 301.
    QCOMPARE(first.load(), 1);
    QCOMPARE(list.GetItemCount(), 301);
    QCOMPARE(inserted.count(), 1); // the view laid out the new rows once
    QCOMPARE(inserted.front().at(1).toInt(), 1);
    QCOMPARE(inserted.front().at(2).toInt(), 300);

    // Row 0 did not come from RowOf, so its colours serve as the reference for cells left at the
    // system colour.
    const COLORREF text = list.GetCellTextColor(0, 0);
    const COLORREF back = list.GetCellBackColor(0, 0);
    // The first, a middle and the last new row. File numbers lag one behind because of row 0: row
    // 150 holds f149.mp4 and entries[149].
    for (int row : {1, 150, 300}) {
        QCOMPARE(list.GetCellText(row, 0), QString("f%1.mp4").arg(row - 1));
        QCOMPARE(list.GetCellText(row, 3), QString("1.50"));
        QCOMPARE(list.GetCellText(row, 7), QString()); // beyond the given texts
        QCOMPARE(list.GetCellImage(row, 0), 0);
        QCOMPARE(list.GetCellImage(row, 1), -1);
        QCOMPARE(list.GetCellImage(row, 2), 3);
        QCOMPARE(list.GetCellImage(row, 5), -1);
        QCOMPARE(list.GetRowUserData(row), static_cast<void*>(&entries[size_t(row - 1)]));
        QCOMPARE(list.GetCellTextColor(row, 0), text); // kSystemColor: the system colour
        QCOMPARE(list.GetCellTextColor(row, 2), kRed);
        QCOMPARE(list.GetCellTextColor(row, 7), text);
        QCOMPARE(list.GetCellBackColor(row, 0), kPink);
        QCOMPARE(list.GetCellBackColor(row, 1), back);
    }

    // Nothing to append: no insertion, the row count back.
    QCOMPARE(list.AppendRows({}), 301);
    QCOMPARE(inserted.count(), 1);

    // The rows sort like any other: their records move with them.
    list.GetSortKeys() = {ColumnSortInfo{0, 0}};
    list.SortRowRange(0, list.GetItemCount() - 1, false);
    // Looked up by name, since the sort breaks the link between row number and loading order.
    const int row = window.RowNamed("f42.mp4");
    QCOMPARE(list.GetRowUserData(row), static_cast<void*>(&entries[42]));
    QCOMPARE(list.GetCellTextColor(row, 2), kRed);
}

// The editor opens on row 1. Rows added below leave it there; one row placed above, by insertion
// or by sorting, pushes it to 2.
void AppendTest::appendsLeaveTheEditorAlone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("editedRowAfter");
    QTest::addRow("bulk append") << "bulk" << 1;
    QTest::addRow("one row appended, cells filled") << "single" << 1;
    QTest::addRow("one row inserted above") << "above" << 2;
    // A load ends with a sort: "new.mp4" goes first and the edited row moves down.
    QTest::addRow("bulk append, then the load's sort") << "sorted" << 2;
}

void AppendTest::appendsLeaveTheEditorAlone()
{
    QFETCH(QString, how);
    QFETCH(int, editedRowAfter);
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 3; ++i)
        window.AddFile(QString("track%1.mp4").arg(i));
    list.EnableCellEditing(true);
    list.AddEditableColumn(0);
    QVERIFY(list.OpenCellEditor(1, 0));
    // Deliberately left uncommitted: the keys typed after the load complete this text, which shows
    // that the caret survived as well.
    list.GetCellEditor()->setText("half-typ");

    // Set before the thread starts, so the two threads do not touch the keys at the same time.
    // Only the "sorted" case uses them.
    list.GetSortKeys() = {ColumnSortInfo{0, 1}};
    FileEntry entry;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        if (how != "single" && how != "above") {
            std::vector<ReportRowData> rows;
            rows.push_back(RowOf("new.mp4", &entry));
            list.AppendRows(std::move(rows));
            if (how == "sorted")
                list.SortRowRange(0, list.GetItemCount() - 1, true);
        } else {
            const int at = how == "above" ? 0 : list.GetItemCount();
            // The cells are filled through the returned row rather than the requested position.
            const int row = list.InsertRow(LVIF_TEXT | LVIF_PARAM, at, "new.mp4", 0, 0, -1, &entry);
            list.SetCellText(row, 1, "/music/");
            list.SetCellNumber(row, 3, 1.5, 2);
            list.SetCellTextColor(row, 2, kRed, false);
        }
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
    loader.join();
    // The load's own sort may report itself; with those messages dropped, anything left would be a
    // commit of the unfinished edit.
    std::erase_if(window.received, [](const ListWindow::Received& r) { return r.id == WM_LIST_SORTED; });

    // The user is still typing: nothing was committed and the editor stays on its row.
    QVERIFY(window.received.empty());
    QVERIFY(list.IsCellEditorOpen());
    QCOMPARE(list.GetCellEditor()->text(), QString("half-typ"));
    QCOMPARE(list.GetCellText(editedRowAfter, 0), QString("track1.mp4"));
    QCOMPARE(list.FindNextRowWith(ROWSTATE_SELECTED, -1), editedRowAfter);
    // The vertical centre tells which row the editor covers, so this catches an editor left behind
    // when its row moved down.
    const QRect cell = list.visualRect(list.model()->index(editedRowAfter, 0));
    QCOMPARE(list.GetCellEditor()->geometry().center().y(), cell.center().y());

    QTest::keyClicks(list.GetCellEditor(), "ed.mp4");
    QTest::keyClick(list.GetCellEditor(), Qt::Key_Return);
    QCOMPARE(int(window.received.size()), 1);
    // The message names the row where the cell is now, not where the editor was opened: 2 after an
    // insertion above.
    QCOMPARE(window.received[0].cell.row, editedRowAfter);
    QCOMPARE(window.received[0].cellText, QString("half-typed.mp4"));
    QCOMPARE(list.GetEditOriginalText(), QString("track1.mp4"));
}

// "track12.mp4" has 11 characters, so caret 11 is its end and 0 its start.
void AppendTest::pageKeysStayInTheEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("caret"); // where the caret ends in "track12.mp4", -1: anywhere
    QTest::addRow("Page Down") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << -1;
    QTest::addRow("Page Up") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << -1;
    QTest::addRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 11;
    QTest::addRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
    QTest::addRow("Ctrl+Shift+End") << int(Qt::Key_End) << int(Qt::ControlModifier | Qt::ShiftModifier) << 11;
}

// With 60 rows there is room to page and jump, so a key that leaked through to the list would move
// the selection or focus off row 12.
void AppendTest::pageKeysStayInTheEditor()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, caret);
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Pads the number to two digits, so row 5 is track05.mp4 and row 12 is track12.mp4.
    for (int i = 0; i < 60; ++i)
        window.AddFile(QString("track%1.mp4").arg(i, 2, 10, QChar('0')));
    list.EnableCellEditing(true);
    list.AddEditableColumn(0);
    QVERIFY(list.OpenCellEditor(12, 0));
    QLineEdit* editor = list.GetCellEditor();

    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QVERIFY(list.IsCellEditorOpen());
    QCOMPARE(list.CountRowsWith(ROWSTATE_SELECTED), 1);
    QCOMPARE(list.FindNextRowWith(ROWSTATE_SELECTED, -1), 12);
    QCOMPARE(list.FindNextRowWith(ROWSTATE_FOCUSED, -1), 12);
    if (caret >= 0)
        QCOMPARE(editor->cursorPosition(), caret);
    // Enter renames the row that is shown selected.
    editor->setText("renamed.mp4");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(int(window.received.size()), 1);
    QCOMPARE(window.received[0].cell.row, 12);
    QCOMPARE(list.GetCellText(12, 0), QString("renamed.mp4"));
}

// Qt's item views can make an item current by themselves on gaining keyboard focus; this pins down
// that the list reports no focused row until a key moves into the rows.
void AppendTest::noRowIsFocusedUntilTheUserFocusesOne()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    for (int i = 0; i < 5; ++i)
        window.AddFile(QString("track%1.mp4").arg(i));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    list.setFocus(Qt::TabFocusReason);
    // Window activation is asynchronous, so the focus is awaited before the rows are checked.
    QTRY_VERIFY(list.hasFocus());
    QCOMPARE(list.CountRowsWith(ROWSTATE_FOCUSED), 0);
    QCOMPARE(list.FindNextRowWith(ROWSTATE_FOCUSED, -1), -1);

    // The user moves into the rows: now the first one is focused.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.CountRowsWith(ROWSTATE_FOCUSED), 1);
    QCOMPARE(list.FindNextRowWith(ROWSTATE_FOCUSED, -1), 0);
}
