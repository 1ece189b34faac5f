#include "app/main_window.h"
#include "app/main_window_files.h"
#include "app_shell_tests.h"
#include "settings/encoder_settings.h"
#include "temp_dir.h"
#include "ui/profile_store.h"
#include "ui/report/report_ctrl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

std::unique_ptr<CKIRODlg> OpenWindow()
{
    auto window = std::make_unique<CKIRODlg>();
    window->OnInitDialog();
    window->activateWindow();
    return window;
}

} // namespace

void MainWindowTest::init()
{
    ClearStoredState();
}

void MainWindowTest::firstStartTakesTheDefaults()
{
    auto window = OpenWindow();
    CReportCtrl* list = window->FileList();

    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), 20000);
    QCOMPARE(list->GetColumnCount(), kFileListColumns);
    const ColumnLayout defaults = DefaultColumnLayout();
    for (int column = 0; column < kFileListColumns; ++column) {
        QVERIFY(list->IsColumnShown(column));
        // The default widths grow with a font larger than the one they were chosen for.
        QVERIFY(list->GetColumnWidth(column) >= defaults[column].width);
    }
    QCOMPARE(list->GetSortKeys().size(), size_t(1));
    QCOMPARE(list->GetSortKeys()[0].column, 0);
    QVERIFY(list->GetSortKeys()[0].ascending != 0);
    QCOMPARE(window->StatusPane(0)->text(), QString("No file"));
    QCOMPARE(window->StatusPane(2)->text(), QString("  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel;"));
    QCOMPARE(window->StatusPane(2)->toolTip(), window->StatusPane(2)->text());
    QVERIFY(QFile::exists(QString::fromStdString(Locations().configIni)));

    const struct {
        int id;
        const char* tip;
    } buttons[] = {
        {ID_ADD_FILES, "Add audio files to the current file list"},
        {ID_CONVERT_ALL, "Convert the files in the list"},
        {ID_OPTIONS, "Open the option dialog"},
        {ID_ABOUT, "About Tonvera"},
    };
    for (const auto& b : buttons) {
        QCOMPARE(window->Command(b.id)->toolTip(), QString(b.tip));
        QVERIFY(!window->Command(b.id)->icon().isNull());
    }
}

void MainWindowTest::closeSavesWhatTheNextStartRestores()
{
    {
        auto window = OpenWindow();
        CReportCtrl* list = window->FileList();
        list->SetColumnWidth(5, 111);
        list->SetColumnShown(5, false); // Duration hidden with its width
        list->SetColumnWidth(1, 222);
        list->GetSortKeys() = {{3, 0}};
        g_settings.LameBits = 13;
        QSignalSpy closed(window.get(), &CKIRODlg::Closed);
        QVERIFY(window->close());
        QCOMPARE(closed.count(), 1);
    }
    std::vector<uint8_t> placement;
    QVERIFY(GetProfileBinary("Position", "{08498238-9FCE-4F3C-861C-BE77C5E25FD5}", placement));
    QFile ini(QString::fromStdString(Locations().configIni));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("LameBits=13"));

    auto window = OpenWindow();
    CReportCtrl* list = window->FileList();
    QVERIFY(!list->IsColumnShown(5));
    QCOMPARE(list->GetColumnInfo(5).savedWidth, 111);
    QCOMPARE(list->GetColumnWidth(1), 222);
    QCOMPARE(list->GetSortKeys().size(), size_t(1));
    QCOMPARE(list->GetSortKeys()[0].column, 3);
    QCOMPARE(list->GetSortKeys()[0].ascending, 0);
    QCOMPARE(g_settings.LameBits, int16_t(13));
}

void MainWindowTest::secondCloseRequestIsIgnored()
{
    auto window = OpenWindow();
    QSignalSpy closed(window.get(), &CKIRODlg::Closed);
    QVERIFY(window->close());
    window->FileList()->GetSortKeys() = {{7, 1}};
    window->show();
    QVERIFY(!window->close());
    QCOMPARE(closed.count(), 1);
    std::vector<uint8_t> keys;
    QVERIFY(GetProfileBinary("FileList", "SortEx", keys));
    QCOMPARE(keys.front(), uint8_t(0)); // still the keys of the first close
}

void MainWindowTest::shortcutsNeverFireInTheEditor()
{
    auto window = OpenWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    CReportCtrl* list = window->FileList();
    QVERIFY(list->InsertRow(LVIF_TEXT, 0, "song.mp4", 0, 0, 0, nullptr) == 0);
    QVERIFY(list->OpenCellEditor(0, 0));
    QLineEdit* editor = list->GetCellEditor();
    QVERIFY(editor);
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());

    const struct {
        int id;
        QKeyCombination key;
    } keys[] = {
        {ID_FILE_REMOVE, Qt::Key_Delete},
        {ID_SELECT_ALL, Qt::CTRL | Qt::Key_A},
        {ID_FILE_RENAME, Qt::Key_F2},
        {ID_CONVERT_ALL, Qt::Key_F3},
        {ID_CONVERT_SELECTED, Qt::SHIFT | Qt::Key_F3},
    };
    for (const auto& k : keys) {
        QSignalSpy fired(window->Command(k.id), &QAction::triggered);
        QTest::keyClick(editor, k.key.key(), k.key.keyboardModifiers());
        QCOMPARE(fired.count(), 0);
        QVERIFY(list->IsCellEditorOpen());
    }

    // With the editor closed the same keys are commands again.
    list->CloseCellEditor(false);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QSignalSpy selectAll(window->Command(ID_SELECT_ALL), &QAction::triggered);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectAll.count(), 1);
}

void MainWindowTest::contextMenuHasItsDefaultItem()
{
    auto window = OpenWindow();
    QMenu* menu = window->ListMenu();
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], window->Command(ID_CONVERT_SELECTED));
    QCOMPARE(items[0]->text(), QString("Convert Selected"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    QCOMPARE(items[1]->text(), QString("Open"));
    QCOMPARE(items[2]->text(), QString("Properties"));
    QCOMPARE(menu->defaultAction(), items[0]);
}

void MainWindowTest::convertSelectedWithNothingSelectedOnlyMakesTheFolder()
{
    TempDir dir;
    auto window = OpenWindow();
    g_settings.DesDir = dir / "new/out"; // typed without its final separator

    window->Command(ID_CONVERT_SELECTED)->trigger();

    QVERIFY(QFileInfo(QString::fromStdString(dir / "new/out")).isDir());
    QVERIFY(!QApplication::activeModalWidget());
}

void MainWindowTest::foldersGiveTheirMediaFilesRecursively()
{
    TempDir dir;
    const QDir root(QString::fromStdString(dir.path()));
    QVERIFY(root.mkpath("album/disc 2"));
    for (const char* name : {"album/b.mp4", "album/A.M4A", "album/disc 2/c.m4b", "album/cover.jpg", "album/notes.mp3"}) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(root.mkpath("album/folder.mp4")); // a folder is searched, never listed

    const QStringList files = ExpandFolders({root.filePath("album"), "/elsewhere/odd name.wav"});

    const QStringList expected = {root.filePath("album/A.M4A"), root.filePath("album/b.mp4"),
                                  root.filePath("album/disc 2/c.m4b"), "/elsewhere/odd name.wav"};
    QCOMPARE(files, expected);
}
