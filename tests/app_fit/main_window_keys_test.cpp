#include "temp_dir.h"
#include "../app_options/scripted_boxes.h"
#include "stand_in_opener.h"

#include "app/file_list_rows.h"
#include "app/main_window.h"
#include "ui/report/report_ctrl.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <memory>

// The main window by keyboard: Tab and Shift+Tab reach every control, the toolbar
// included; Shift+F10 asks for the context menu as the Menu key does; F1 opens the manual;
// and what the window shows: the toolbar's own drawings in every icon theme, and a last
// column that takes the rest of the list's width.
class MainWindowKeysTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<CKIRODlg> Open()
    {
        QSettings("Quelmont Corporation", "Tonvera").clear();
        auto window = std::make_unique<CKIRODlg>();
        window->OnInitDialog();
        window->activateWindow();
        return window;
    }

    static QList<QWidget*> ToolbarButtons(const CKIRODlg& window)
    {
        QList<QWidget*> buttons;
        const auto* bar = window.findChild<QToolBar*>("toolBar");
        for (QAction* action : bar->actions())
            buttons << bar->widgetForAction(action);
        return buttons;
    }

    // The widgets that have the focus, one after the other, as key is pressed.
    static QList<QWidget*> FocusWalk(Qt::Key key, int presses)
    {
        QList<QWidget*> walk;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            walk << QApplication::focusWidget();
        }
        return walk;
    }

private slots:
    void tabAndBacktabReachTheToolbarAndTheList()
    {
        auto window = Open();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->FileList()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->FileList()));
        const QList<QWidget*> buttons = ToolbarButtons(*window);
        QCOMPARE(buttons.size(), 5);
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            const QList<QWidget*> walk = FocusWalk(key, 12);
            for (QWidget* button : buttons)
                QVERIFY2(walk.contains(button), qPrintable(button->accessibleName()));
            QVERIFY(walk.contains(window->FileList()));
        }
        // Forwards the buttons come in their order, and the list after the last.
        window->FileList()->setFocus();
        const QList<QWidget*> forwards = FocusWalk(Qt::Key_Tab, 6);
        QCOMPARE(forwards, buttons + QList<QWidget*>{window->FileList()});
    }

    void shiftF10AsksForTheContextMenu()
    {
        auto window = Open();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->FileList()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->FileList()));
        QTest::keyClick(window->FileList(), Qt::Key_F10, Qt::ShiftModifier);
        // The list is empty: the menu of its empty area, as the Menu key gives.
        QTRY_VERIFY(window->EmptyAreaMenu()->isVisible());
        window->EmptyAreaMenu()->close();
        for (int id : {ID_MANUAL, ID_ABOUT})
            QVERIFY(window->EmptyAreaMenu()->actions().contains(window->Command(id)));
    }

    void f1OpensTheManual()
    {
        // The opener starts a program for the manual (0), or finds none (3): then a box says so.
        for (const int status : {0, 3}) {
            StandInOpener opener(status);
            ScriptedBoxes boxes;
            auto window = Open();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            QCOMPARE(window->Command(ID_MANUAL)->shortcut(), QKeySequence(Qt::Key_F1));
            QTest::keyClick(window->FileList(), Qt::Key_F1);
            QTRY_COMPARE_WITH_TIMEOUT(opener.Calls().size(), 1, 30000);
            if (status == 0) {
                QTest::qWait(200);
                QVERIFY2(boxes.texts.empty(), boxes.texts.empty() ? "" : boxes.texts[0].c_str());
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), size_t(1), 30000);
                QVERIFY2(boxes.texts[0].rfind("Unable to open hyperlink:", 0) == 0, boxes.texts[0].c_str());
            }
        }
    }

    // Every command has a key, or an entry in one of the window's menus.
    void everyCommandHasAKeyOrAMenuEntry()
    {
        auto window = Open();
        for (int id : {ID_ADD_FILES, ID_ADD_FOLDER, ID_CONVERT_ALL, ID_CONVERT_SELECTED, ID_OPTIONS, ID_ABOUT, ID_MANUAL,
                       ID_FILE_OPEN, ID_FILE_PROPERTIES, ID_FILE_RENAME, ID_FILE_REMOVE, ID_SELECT_ALL}) {
            QAction* command = window->Command(id);
            QVERIFY(command);
            const bool inMenu = window->ListMenu()->actions().contains(command) ||
                                window->EmptyAreaMenu()->actions().contains(command);
            QVERIFY2(!command->shortcut().isEmpty() || inMenu, qPrintable(command->text()));
        }
    }

    void toolbarShowsOurDrawingsInAnyTheme()
    {
        QIcon::setThemeName("Adwaita");
        auto window = Open();
        for (int id : {ID_ADD_FILES, ID_ADD_FOLDER, ID_CONVERT_ALL, ID_OPTIONS, ID_ABOUT})
            QVERIFY2(window->Command(id)->icon().name().isEmpty(), qPrintable(window->Command(id)->icon().name()));
    }

    void lastColumnTakesTheRestOfTheWidth()
    {
        auto window = Open();
        QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), 20000);
        QHeaderView* header = window->FileList()->header();
        int last = -1;
        for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual) {
            if (header->sectionSize(header->logicalIndex(visual)) > 0)
                last = header->logicalIndex(visual);
        }
        QVERIFY(last >= 0);
        QTRY_COMPARE(header->sectionViewportPosition(last) + header->sectionSize(last),
                     window->FileList()->viewport()->width());
        // A hidden column keeps no width while the last one stretches.
        QVERIFY(!window->FileList()->IsColumnShown(kChaptersColumn));
        QCOMPARE(header->sectionSize(kChaptersColumn), 0);
        window->FileList()->SetColumnShown(5, false);
        QCOMPARE(header->sectionSize(5), 0);
        QCOMPARE(header->sectionViewportPosition(last) + header->sectionSize(last), window->FileList()->viewport()->width());
    }
};

int main(int argc, char** argv)
{
    // Never the user's own settings or profile.
    TempDir home;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home / "config"));
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quelmont Corporation");
    QApplication::setApplicationName("Tonvera");
    MainWindowKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_keys_test.moc"
