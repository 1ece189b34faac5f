/*
 * Simulates keys and mouse clicks on a report list to check when its cell editor opens, moves,
 * commits or discards, and how clicks change the row selection. Most tests start from EditFixture;
 * those that need another geometry or check boxes build a ListWindow themselves. An edit is
 * followed from OpenCellEditor or a click, through the line edit, to the cell text and the
 * messages in window.received. Tests that click first wait until the window is exposed, and the
 * _data functions feed the test of the same name.
 */
#include "report_fixture.h"
#include "report_tests.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

namespace {

// A shown list of four files with column 0 editable.
struct EditFixture {
    // Must stay declared before list, because members are initialised in this order and list
    // refers into window.
    ListWindow window;
    CReportCtrl& list = window.list();

    // Does not wait for exposure; tests that send mouse clicks do that themselves.
    EditFixture()
    {
        window.show();
        for (int i = 0; i < 4; ++i)
            window.AddFile(QString("track%1.mp4").arg(i));
        list.EnableCellEditing(true);
        list.AddEditableColumn(0);
    }
    QLineEdit* editor() { return list.GetCellEditor(); }
};

} // namespace

// Row and column say where the editor opens, toRow and toColumn where the key must take it. There
// are four rows, so Up from 0 wraps to 3. Among editable columns 0, 2 and 7, Shift+Tab from 0
// wraps back to 7.
void EditorTest::keysMoveTheEditor_data()
{
    QTest::addColumn<QList<int>>("editable");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");
    // Kept as int because a value streamed into a test row must have the type its column was
    // declared with.
    const int none = Qt::NoModifier;
    QTest::addRow("Tab with one editable column reopens") << QList<int>{0} << 1 << 0 << int(Qt::Key_Tab) << none << 1 << 0;
    QTest::addRow("Tab to the next editable column") << QList<int>{0, 2} << 1 << 0 << int(Qt::Key_Tab) << none << 1 << 2;
    QTest::addRow("Tab wraps") << QList<int>{0, 2} << 1 << 2 << int(Qt::Key_Tab) << none << 1 << 0;
    QTest::addRow("Shift+Tab goes back") << QList<int>{0, 2, 7} << 1 << 0 << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << 1 << 7;
    // Column 1 is not in the editable list, yet OpenCellEditor is expected to open there: that
    // list steers Tab and does not restrict a direct call.
    QTest::addRow("Tab off the editable columns acts as Up") << QList<int>{0} << 1 << 1 << int(Qt::Key_Tab) << none << 0 << 1;
    QTest::addRow("Up on row 0 opens the last row") << QList<int>{0} << 0 << 0 << int(Qt::Key_Up) << none << 3 << 0;
    QTest::addRow("Down on the last row opens row 0") << QList<int>{0} << 3 << 0 << int(Qt::Key_Down) << none << 0 << 0;
    QTest::addRow("Down") << QList<int>{0} << 1 << 0 << int(Qt::Key_Down) << none << 2 << 0;
}

void EditorTest::keysMoveTheEditor()
{
    QFETCH(QList<int>, editable);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    ListWindow window;
    CReportCtrl& list = window.list();
    list.setGeometry(0, 0, 300, 200); // narrow: column 7 needs scrolling
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 4; ++i)
        window.AddFile(QString("track%1.mp4").arg(i));
    list.EnableCellEditing(true);
    for (int c : editable)
        list.AddEditableColumn(c);

    QVERIFY(list.OpenCellEditor(row, column));
    list.GetCellEditor()->setText("renamed");
    QTest::keyClick(list.GetCellEditor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // The edit was committed before moving on.
    QCOMPARE(list.GetCellText(row, column), QString("renamed"));
    QVERIFY(list.IsCellEditorOpen());
    // The editor's target is established indirectly: the focused row gives its row, and its text
    // and position must match the expected cell.
    QCOMPARE(list.FindNextRowWith(ROWSTATE_FOCUSED, -1), toRow);
    QCOMPARE(list.CountRowsWith(ROWSTATE_SELECTED), 1);
    QCOMPARE(list.GetCellEditor()->text(), list.GetCellText(toRow, toColumn));
    const QRect cell = list.visualRect(list.model()->index(toRow, toColumn));
    // Matching right edges identify the column without requiring the editor to fill the whole
    // cell.
    QCOMPARE(list.GetCellEditor()->geometry().right(), cell.right());
    // For column 7 this holds only if the list scrolled sideways, since that cell starts outside
    // the narrow view.
    QVERIFY(list.viewport()->rect().intersects(list.GetCellEditor()->geometry()));
}

// A message is due only when Enter is pressed on text that differs, and case counts as a
// difference. Both the Return key and the keypad's Enter are covered.
void EditorTest::enterAndEscape_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("cellAfter");
    QTest::addColumn<int>("messages");
    QTest::addRow("Enter unchanged sends nothing") << "track1.mp4" << int(Qt::Key_Return) << "track1.mp4" << 0;
    QTest::addRow("Enter changed sends once") << "other.mp4" << int(Qt::Key_Return) << "other.mp4" << 1;
    QTest::addRow("Esc discards") << "other.mp4" << int(Qt::Key_Escape) << "track1.mp4" << 0;
    QTest::addRow("only the case changed") << "TRACK1.mp4" << int(Qt::Key_Enter) << "TRACK1.mp4" << 1;
}

void EditorTest::enterAndEscape()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, cellAfter);
    QFETCH(int, messages);
    EditFixture f;
    QVERIFY(f.list.OpenCellEditor(1, 0));
    f.editor()->setText(typed);
    QTest::keyClick(f.editor(), Qt::Key(key));

    QVERIFY(!f.list.IsCellEditorOpen());
    // Closing hides the editor; the list still hands out the widget, so a non-null GetCellEditor
    // does not mean that an edit is open.
    QVERIFY(!f.editor()->isVisible());
    QCOMPARE(f.list.GetCellText(1, 0), cellAfter);
    QCOMPARE(int(f.window.received.size()), messages);
    // The text from before the edit stays readable after closing, even after Esc, so an owner
    // handling the message can still learn the old name.
    QCOMPARE(f.list.GetEditOriginalText(), QString("track1.mp4"));
    if (messages == 1) {
        const ListWindow::Received& edited = f.window.received.front();
        QCOMPARE(edited.id, WM_LIST_CELLEDITED);
        QCOMPARE(edited.cell.row, 1);
        QCOMPARE(edited.cell.column, 0);
        QCOMPARE(edited.cellText, cellAfter); // the cell already held the new text
        QCOMPARE(edited.lParam, intptr_t(1));
    }
}

void EditorTest::openingSelectsTheName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addRow("up to the last point") << "my.track.mp4" << "my.track";
    QTest::addRow("no point: everything") << "README" << "README";
}

void EditorTest::openingSelectsTheName()
{
    QFETCH(QString, text);
    QFETCH(QString, selected);
    EditFixture f;
    f.list.SetCellText(2, 0, text);
    QVERIFY(f.list.OpenCellEditor(2, 0));
    QCOMPARE(f.editor()->selectedText(), selected);
    QCOMPARE(f.list.CountRowsWith(ROWSTATE_SELECTED), 1);
    // Masked because the row may carry other state bits, such as focus, besides the selection.
    QCOMPARE(f.list.QueryRowStates(2) & ROWSTATE_SELECTED, uint32_t(ROWSTATE_SELECTED));
    // Cells outside the list are refused: the four rows are 0 to 3, so row 4 is the first past the
    // end.
    QVERIFY(!f.list.OpenCellEditor(4, 0));
    QVERIFY(!f.list.OpenCellEditor(0, 8));
}

// The first click only selects the row; a later click on an editable column of that same row opens
// the editor.
void EditorTest::secondClickOpens()
{
    EditFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QWidget* rows = f.list.viewport();

    QTest::mouseClick(rows, Qt::LeftButton, {}, CellPoint(f.list, 2, 0));
    QCOMPARE(f.list.FindNextRowWith(ROWSTATE_SELECTED, -1), 2);
    QVERIFY(!f.list.IsCellEditorOpen());

    // Again on a column that is not editable: still nothing.
    QTest::mouseClick(rows, Qt::LeftButton, {}, CellPoint(f.list, 2, 1));
    QVERIFY(!f.list.IsCellEditorOpen());

    // The click on column 1 in between did not reset anything: row 2 is still the current row, so
    // this one counts as the second click.
    QTest::mouseClick(rows, Qt::LeftButton, {}, CellPoint(f.list, 2, 0));
    QVERIFY(f.list.IsCellEditorOpen());
    QVERIFY(f.editor()->isVisible());

    // A click while it is open only closes it, committing.
    f.editor()->setText("clicked.mp4");
    QTest::mouseClick(rows, Qt::LeftButton, {}, CellPoint(f.list, 2, 0));
    QVERIFY(!f.list.IsCellEditorOpen());
    QCOMPARE(f.list.GetCellText(2, 0), QString("clicked.mp4"));
    QCOMPARE(int(f.window.received.size()), 1);
}

// The test focuses row 2, so row 1 is "another row". The last case is the delicate one, as a click
// on the focused row's name could otherwise open the editor.
void EditorTest::doubleClickKeepsEverySelectedRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("another row's path") << 1 << 1;
    QTest::newRow("another row's name") << 1 << 0;
    QTest::newRow("the focused row's name") << 2 << 0;
}

// A double click acts on every selected row, as the owner reads them when it comes; a
// single click on one of them narrows the selection to it.
void EditorTest::doubleClickKeepsEverySelectedRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    EditFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // Selects all four rows, which is why the double click must report 4.
    f.list.ApplyStatesToRows(ROWSTATE_ANY, ROWSTATE_SELECTED);
    f.list.ApplyRowStates(2, ROWSTATE_FOCUSED);
    // Counted inside the signal handler, because the single click further down changes the
    // selection.
    std::vector<int> selectedAtDoubleClick;
    QObject::connect(&f.list, &QAbstractItemView::doubleClicked, &f.list,
                     [&] { selectedAtDoubleClick.push_back(f.list.CountRowsWith(ROWSTATE_SELECTED)); });

    // As the platform delivers it: the second press comes as the double click.
    const QPoint at = CellPoint(f.list, row, column);
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(f.list.viewport(), Qt::LeftButton, {}, at);
    // Still four, so the first press of the pair did not narrow the selection before the double
    // click arrived.
    QCOMPARE(selectedAtDoubleClick, std::vector<int>{4});
    QVERIFY(!f.list.IsCellEditorOpen());

    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, CellPoint(f.list, row, column));
    // Awaited rather than checked at once, since the narrowing may come some time after the click,
    // once no double click can follow.
    QTRY_COMPARE_WITH_TIMEOUT(f.list.CountRowsWith(ROWSTATE_SELECTED), 1, 20000);
    QCOMPARE(f.list.FindNextRowWith(ROWSTATE_SELECTED, -1), row);
    // Holds for row 2 as well: with several rows selected, a click on the focused name narrows the
    // selection instead of starting an edit.
    QVERIFY(!f.list.IsCellEditorOpen());
    QCOMPARE(selectedAtDoubleClick.size(), size_t(1));
}

// The edit is on row 0 and the click on row 3, so the commit must come from the click itself. The
// name recorded when the menu is requested shows the order: commit first, then menu.
void EditorTest::rightClickCommitsBeforeTheOwnersMenu()
{
    EditFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(f.list.OpenCellEditor(0, 0));
    f.editor()->setText("right.mp4");

    // The platform follows a right button press with the context menu request.
    const QPoint at = CellPoint(f.list, 3, 1);
    QTest::mouseClick(f.list.viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f.list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.list.viewport(), &menu);
    QVERIFY(!f.list.IsCellEditorOpen());
    QCOMPARE(f.window.contextMenus, 1);
    QCOMPARE(f.window.nameAtContextMenu, QString("right.mp4"));
    QCOMPARE(int(f.window.received.size()), 1);
    // A right click never opens the editor, even on the focused row.
    QTest::mouseClick(f.list.viewport(), Qt::RightButton, {}, CellPoint(f.list, 3, 0));
    QVERIFY(!f.list.IsCellEditorOpen());
}

// Space in a Qt item view normally selects or toggles the current item. With row 1 focused and
// nothing selected, either effect would show as a count above 0.
void EditorTest::spaceBarDoesNothing()
{
    EditFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.list.setFocus();
    f.list.ApplyRowStates(1, ROWSTATE_FOCUSED);
    QTest::keyClick(&f.list, Qt::Key_Space);
    QTest::keyClick(&f.list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(f.list.CountRowsWith(ROWSTATE_SELECTED), 0);
    // Other keys still reach the list.
    QTest::keyClick(&f.list, Qt::Key_Down);
    // One step down from row 1, so the space presses left the focus where it was.
    QCOMPARE(f.list.FindNextRowWith(ROWSTATE_FOCUSED, -1), 2);
}

// All rows are selected and row 2 is focused beforehand, so the click has a selection to narrow
// and lands in an editable column, where it must tick the box without starting an edit.
void EditorTest::checkBoxClickTellsTheParent()
{
    ListWindow window(8, LVS_EX_CHECKBOXES);
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 4; ++i)
        window.AddFile(QString("track%1.mp4").arg(i));
    list.EnableCellEditing(true);
    list.AddEditableColumn(0);
    list.ApplyStatesToRows(ROWSTATE_ANY, ROWSTATE_SELECTED);
    list.ApplyRowStates(2, ROWSTATE_FOCUSED);

    const QRect cell = list.visualRect(list.model()->index(2, 0));
    const int box = list.style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // Aims at the middle of the box: an indicator 13 pixels wide puts the click 3 + 6 = 9 pixels
    // right of the cell's left edge.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3 + box / 2, cell.center().y()));

    QCOMPARE(list.QueryRowStates(2), uint32_t(ROWSTATE_SELECTED | ROWSTATE_CHECKED | ROWSTATE_FOCUSED));
    // Checked without waiting, unlike after a plain click on a selected row: a check click narrows
    // the selection at once.
    QCOMPARE(list.CountRowsWith(ROWSTATE_SELECTED), 1);
    QVERIFY(!list.IsCellEditorOpen()); // a check click is not a second click
    // Exactly one message, so neither the narrowed selection nor an edit reports anything here.
    // Its wParam carries the clicked row, and lParam the mouse message that caused it.
    QCOMPARE(int(window.received.size()), 1);
    QCOMPARE(window.received[0].id, WM_LIST_CHECKCLICKED);
    QCOMPARE(window.received[0].wParam, intptr_t(2));
    QCOMPARE(window.received[0].lParam, intptr_t(WM_LBUTTONDOWN));
}
