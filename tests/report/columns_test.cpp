#include "report_fixture.h"
#include "report_tests.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

struct MenuEntry {
    QString text;
    bool checked;
    bool enabled;
};

// Opens the header's popup menu with a right click on the heading of column at, reads the
// menu while it is open, and picks the entry whose text is choose (none: closes it).
std::vector<std::optional<MenuEntry>> RunHeaderMenu(CReportCtrl& list, int at, const QString& choose)
{
    std::vector<std::optional<MenuEntry>> seen; // nullopt for a separator
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        QAction* pick = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                seen.push_back(std::nullopt);
                continue;
            }
            seen.push_back(MenuEntry{action->text(), action->isChecked(), action->isEnabled()});
            if (action->text() == choose)
                pick = action;
        }
        if (pick)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
        if (menu->isVisible()) // nothing picked, or a greyed entry that keeps the menu open
            menu->close();
    });
    QWidget* header = list.header()->viewport();
    const QPoint point = HeaderPoint(list, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, header->mapToGlobal(point));
    QApplication::sendEvent(header, &event);
    if (!opened)
        seen.clear();
    return seen;
}

} // namespace

void ColumnsTest::hiddenColumnStaysInFrontAtWidthZero()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 3; ++i)
        window.AddFile(QString("file%1.mp4").arg(i));
    QHeaderView* header = list.header();

    QVERIFY(list.SetColumnShown(5, false));
    QCOMPARE(header->visualIndex(5), 0);
    QCOMPARE(list.GetColumnWidth(5), 0);
    QVERIFY(!list.IsColumnShown(5));
    QCOMPARE(list.GetColumnInfo(5).savedWidth, 88);

    // The divider at the left edge of the first visible heading belongs to column 5.
    DragMouse(header->viewport(), QPoint(1, header->height() / 2), QPoint(120, header->height() / 2));
    QCOMPARE(list.GetColumnWidth(5), 0);
    QCOMPARE(list.GetColumnWidth(0), 150);
    QVERIFY(!list.SetColumnWidth(5, 40));
    QCOMPARE(list.GetColumnWidth(5), 0);

    // Auto-fit by Ctrl with the keypad plus, and by double clicks on dividers.
    QTest::keyClick(&list, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(list.GetColumnWidth(5), 0);
    QVERIFY(list.GetColumnWidth(2) != 65);
    SendMouse(header->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(1, header->height() / 2));
    QCOMPARE(list.GetColumnWidth(5), 0);

    // Dropped in front of the hidden column, column 2 lands behind it.
    DragMouse(header->viewport(), HeaderPoint(list, 2), QPoint(2, header->height() / 2));
    QCOMPARE(header->visualIndex(5), 0);
    QCOMPARE(header->visualIndex(2), 1);

    // Hiding it twice keeps the remembered width.
    QVERIFY(list.SetColumnShown(5, false));
    QVERIFY(list.SetColumnShown(5, true));
    QCOMPARE(header->visualIndex(5), 7);
    QCOMPARE(list.GetColumnWidth(5), 88);
    QVERIFY(list.IsColumnShown(5));
}

void ColumnsTest::headerMenuListsColumns_data()
{
    QTest::addColumn<int>("columnCount");
    QTest::addRow("eight columns") << 8;
    QTest::addRow("two columns") << 2;
}

void ColumnsTest::headerMenuListsColumns()
{
    QFETCH(int, columnCount);
    ListWindow window(columnCount);
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (columnCount > 5)
        list.SetColumnShown(5, false);

    const auto entries = RunHeaderMenu(list, 0, QString());
    std::vector<std::optional<MenuEntry>> expected;
    for (int column = 0; column < columnCount; ++column) {
        if (column == 3)
            expected.push_back(std::nullopt);
        expected.push_back(MenuEntry{kHeadings[column], column != 5, column >= 2});
    }
    QCOMPARE(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].has_value(), expected[i].has_value());
        if (!entries[i])
            continue;
        QCOMPARE(entries[i]->text, expected[i]->text);
        QCOMPARE(entries[i]->checked, expected[i]->checked);
        QCOMPARE(entries[i]->enabled, expected[i]->enabled);
    }
}

void ColumnsTest::headerMenuTogglesColumns()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(!RunHeaderMenu(list, 1, "Frequency").empty());
    QVERIFY(!list.IsColumnShown(6));
    QCOMPARE(list.header()->visualIndex(6), 0);
    QVERIFY(!RunHeaderMenu(list, 1, "Frequency").empty());
    QVERIFY(list.IsColumnShown(6));
    QCOMPARE(list.GetColumnWidth(6), 96);

    // Greyed entries do nothing; the columns they name stay.
    RunHeaderMenu(list, 1, "Name");
    QVERIFY(list.IsColumnShown(0));
    // A command with a notification code, or an id that is no column, changes nothing.
    QVERIFY(list.OnCommand((1u << 16) | 4, 0));
    QVERIFY(!list.OnCommand(42, 0));
    QVERIFY(list.IsColumnShown(4));
}
