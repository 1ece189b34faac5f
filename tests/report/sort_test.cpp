/*
 * Checks sorting of the report list from two entrances, clicks on the headings and direct calls of
 * SortRowRange. Both work from the list's sort keys, whose first element is the primary one. Most
 * tests load the five rows of kRows, set keys from a short text form, sort, and compare the names
 * in column 0 from top to bottom. Others check what the owner is told and that states, colours and
 * records stay with their rows.
 */
#include "report_fixture.h"
#include "report_tests.h"

#include <QHeaderView>
#include <QTest>

namespace {

using Keys = std::vector<ColumnSortInfo>;

// Name, size in MB, sampling frequency, channels.
struct Row {
    const char* name;
    double size;
    uint32_t rate;
    uint32_t channels;
};
// Chosen for ties and traps: two sizes of 9.75, two rates of 44100, names that differ in case, and
// "10" and "9", whose order as text is not their order as numbers.
const Row kRows[] = {
    {"b.mp4", 10.5, 44100, 2}, {"B.mp4", 9.75, 22050, 1}, {"a.mp4", 9.75, 48000, 2},
    {"10", 100.0, 8000, 6},    {"9", 2.0, 44100, 1},
};

void AddRows(ListWindow& window)
{
    for (const Row& row : kRows)
        window.AddFile(row.name, row.size, row.rate, row.channels);
}

void ClickHeading(CReportCtrl& list, int column)
{
    // Sent to the header's viewport, the widget that HeaderPoint's coordinates refer to. The
    // centre of a heading stays clear of the edges used for resizing.
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, HeaderPoint(list, column));
}

// Keys written as "3- 0+": column, then + for ascending or - for descending.
Keys ParseKeys(const QString& text)
{
    Keys keys;
    for (const QString& part : text.split(' '))
        keys.push_back(ColumnSortInfo{part.left(part.size() - 1).toInt(), part.endsWith('+')});
    // The last character is the direction and the rest the column: "3- 0+" becomes {3, false}, {0,
    // true}.
    return keys;
}

// The reverse of ParseKeys, so that a failed comparison prints readable keys.
QString KeysText(const Keys& keys)
{
    QStringList parts;
    for (const ColumnSortInfo& key : keys)
        parts << QString("%1%2").arg(key.column).arg(key.ascending ? '+' : '-');
    return parts.join(' ');
}

} // namespace

// A click moves its column to the front. A new column starts ascending, the one already in front
// reverses, and one further back keeps its direction.
void SortTest::headerClicksUpdateKeys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("after");
    QTest::addRow("new column goes in front") << "0+" << QList<int>{3} << "3+ 0+";
    QTest::addRow("primary again reverses") << "0+" << QList<int>{3, 3} << "3- 0+";
    QTest::addRow("secondary keeps its direction") << "3- 0+" << QList<int>{0} << "0+ 3-";
    // Seven clicks on top of the first key would make eight, so the two oldest, 1+ and 0+, drop
    // off the end.
    QTest::addRow("six keys at most") << "0+" << QList<int>{1, 2, 3, 4, 5, 6, 7} << "7+ 6+ 5+ 4+ 3+ 2+";
}

void SortTest::headerClicksUpdateKeys()
{
    QFETCH(QString, before);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, after);
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AddRows(window);
    list.GetSortKeys() = ParseKeys(before);

    for (int column : clicks)
        ClickHeading(list, column);
    QCOMPARE(KeysText(list.GetSortKeys()), after);
    // Lets a posted sort message arrive before the record is read.
    QCoreApplication::processEvents();
    QVERIFY(!window.received.empty());
    const ListWindow::Received& sorted = window.received.back();
    QCOMPARE(sorted.id, WM_LIST_SORTED);
    // The message carries the primary key after the click: its column in wParam and its direction
    // in lParam.
    QCOMPARE(sorted.wParam, intptr_t(list.GetSortKeys().front().column));
    QCOMPARE(sorted.lParam, intptr_t(list.GetSortKeys().front().ascending));
}

void SortTest::sortOrders_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("names");
    // Compared by character code, digits come before capitals and capitals before small letters.
    QTest::addRow("names byte-wise") << "0+" << QStringList{"10", "9", "B.mp4", "a.mp4", "b.mp4"};
    QTest::addRow("names descending") << "0-" << QStringList{"b.mp4", "a.mp4", "B.mp4", "9", "10"};
    // Compared as text, "10.50" and "100.00" would come before "2.00". The two rows of 9.75 fall
    // back to the name.
    QTest::addRow("size numerically, then name") << "3+ 0+" << QStringList{"9", "B.mp4", "a.mp4", "b.mp4", "10"};
    // Every key runs in the primary key's direction.
    QTest::addRow("size descending, ties by name descending")
        << "3- 0+" << QStringList{"10", "b.mp4", "a.mp4", "B.mp4", "9"};
    QTest::addRow("frequency, then name") << "6+ 0+" << QStringList{"10", "B.mp4", "9", "b.mp4", "a.mp4"};
    // Of the two rows with two channels, b.mp4 with 10.5 precedes a.mp4 with 9.75, though the key
    // says 3+, because the primary key runs downwards.
    QTest::addRow("channels descending, then size") << "7- 3+" << QStringList{"10", "b.mp4", "a.mp4", "B.mp4", "9"};
}

void SortTest::sortOrders()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, names);
    ListWindow window;
    CReportCtrl& list = window.list();
    AddRows(window);
    list.GetSortKeys() = ParseKeys(keys);

    // The range includes its last row, hence the count minus one. AddFile writes text to columns 0
    // and 3 alone, so frequency and channels have to come from the entries.
    list.SortRowRange(0, list.GetItemCount() - 1, true);
    QCOMPARE(window.Names(), names);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        auto* entry = static_cast<FileEntry*>(list.GetRowUserData(row));
        // The size text must still be that of the row's own record, so cells and user data have
        // moved together.
        QCOMPARE(list.GetCellText(row, 3), QString::number(entry->sizeMB, 'f', 2));
    }
}

// A column of counts, empty where there is none: by value when the owner says its
// cells are whole numbers, else by text as any other column.
void SortTest::wholeNumbersSortByValue_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("names");
    // The cells of "9" and "B.mp4" are empty and go first, ordered by name; then come 2, 9 and 10.
    // As text the last three run "10", "2", "9" instead.
    QTest::addRow("by value, empty first") << true << "8+ 0+" << QStringList{"9", "B.mp4", "10", "a.mp4", "b.mp4"};
    QTest::addRow("by value descending") << true << "8- 0+" << QStringList{"b.mp4", "a.mp4", "10", "B.mp4", "9"};
    QTest::addRow("as text") << false << "8+ 0+" << QStringList{"9", "B.mp4", "b.mp4", "10", "a.mp4"};
}

void SortTest::wholeNumbersSortByValue()
{
    QFETCH(bool, numbers);
    QFETCH(QString, keys);
    QFETCH(QStringList, names);
    ListWindow window;
    CReportCtrl& list = window.list();
    AddRows(window);
    QCOMPARE(list.AddColumn(8, "Count", LVCFMT_RIGHT, 60, 8), 8);
    const std::pair<const char*, const char*> counts[] = {{"b.mp4", "10"}, {"a.mp4", "9"}, {"10", "2"}};
    for (const auto& [name, count] : counts)
        list.SetCellText(window.RowNamed(name), 8, count);
    // Column 9 does not exist, as the added column has index 8, so the call is refused.
    QVERIFY(!list.SetWholeNumberColumn(9));
    if (numbers)
        QVERIFY(list.SetWholeNumberColumn(8));
    list.GetSortKeys() = ParseKeys(keys);

    list.SortRowRange(0, list.GetItemCount() - 1, true);
    QCOMPARE(window.Names(), names);
}

void SortTest::statesAndRecordsMoveWithRows()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AddRows(window);
    // Remembered before the sort, to prove afterwards that the row kept the very same record.
    void* aEntry = list.GetRowUserData(window.RowNamed("a.mp4"));
    list.ApplyRowStates(window.RowNamed("a.mp4"), ROWSTATE_SELECTED | ROWSTATE_CHECKED);
    list.ApplyRowStates(window.RowNamed("9"), ROWSTATE_SELECTED | ROWSTATE_FOCUSED);
    list.SetCellTextColor(window.RowNamed("a.mp4"), 2, Rgb(255, 0, 0), false);

    ClickHeading(list, 3); // keys 3+ 0+
    // "9" moves from row 4 to row 0 and has to bring its selection and focus along.
    QCOMPARE(window.Names(), (QStringList{"9", "B.mp4", "a.mp4", "b.mp4", "10"}));
    const int a = window.RowNamed("a.mp4");
    // The query answers with one flag of each pair, so the states that are off have to be named as
    // well.
    QCOMPARE(list.QueryRowStates(a), uint32_t(ROWSTATE_SELECTED | ROWSTATE_CHECKED | ROWSTATE_UNFOCUSED));
    QCOMPARE(list.QueryRowStates(window.RowNamed("9")),
             uint32_t(ROWSTATE_SELECTED | ROWSTATE_UNCHECKED | ROWSTATE_FOCUSED));
    QCOMPARE(list.CountRowsWith(ROWSTATE_SELECTED), 2);
    QCOMPARE(list.GetCellTextColor(a, 2), Rgb(255, 0, 0));
    // The red stays with one cell: the same column in another row has the default text colour, as
    // cell (0, 0) does.
    QCOMPARE(list.GetCellTextColor(window.RowNamed("b.mp4"), 2), list.GetCellTextColor(0, 0));
    QCOMPARE(list.GetRowUserData(a), aEntry);
}

void SortTest::singleRowStillNotifiesAndRecolours()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.AddFile("only.mp4", 3.0);

    // One row leaves nothing to reorder, but the owner must still hear of the new key and the
    // sorted column must get its tint.
    ClickHeading(list, 3);
    QTRY_VERIFY(!window.received.empty());
    QCOMPARE(window.received.back().id, WM_LIST_SORTED);
    QCOMPARE(window.received.back().wParam, intptr_t(3));
    QCOMPARE(list.GetCellBackColor(0, 3), Rgb(241, 242, 247)); // even row, sorted column
    QCOMPARE(list.GetCellBackColor(0, 0), Rgb(255, 255, 255));

    // Without any key nothing is sorted or reported, but the rows are still recoloured.
    window.received.clear();
    list.GetSortKeys().clear();
    list.SortRowRange(0, 0, false);
    QCoreApplication::processEvents();
    QVERIFY(window.received.empty());
    // With the keys gone no column counts as sorted, so the cell returns to the plain colour of an
    // even row.
    QCOMPARE(list.GetCellBackColor(0, 3), Rgb(255, 255, 255));
}
