/*
 * Drives the main window through its commands, keys, drops and close requests and compares what it
 * shows, lists and stores. OpenWindow builds and initialises a window over the store that init has
 * just emptied, so each run begins as a first start. Tests then reach the parts through Command,
 * FileList, StatusPane and the menus. What depends on the window system or on loading is waited
 * for with kWaitMs instead of being read at once. Where a test needs files, its TempDir is
 * declared before the window and so outlives it.
 */
#include "app/main_window.h"
#include "app/file_list_panel.h"
#include "app/main_window_files.h"
#include "app_shell_tests.h"
#include "modal_window.h"
#include "settings/encoder_settings.h"
#include "temp_dir.h"
#include "ui/profile_store.h"
#include "ui/report/report_ctrl.h"

#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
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

    // The maximized state may arrive with later window events, so it is polled rather than read
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), kWaitMs);
    QCOMPARE(list->GetColumnCount(), kFileListColumns);
    const ColumnLayout defaults = DefaultColumnLayout();
    for (int column = 0; column < kFileListColumns; ++column) {
        // Chapters, for books only, waits hidden until the user asks for it.
        QCOMPARE(list->IsColumnShown(column), column != kChaptersColumn);
        // The default widths grow with a font larger than the one they were chosen for.
        const int width = list->IsColumnShown(column) ? list->GetColumnWidth(column) : list->GetColumnInfo(column).savedWidth;
        QVERIFY(width >= defaults[column].width);
    }
    QCOMPARE(list->model()->headerData(kChaptersColumn, Qt::Horizontal).toString(), QString("Chapters"));
    QVERIFY(list->GetColumnInfo(kChaptersColumn).wholeNumbers);
    QCOMPARE(list->GetSortKeys().size(), size_t(1));
    QCOMPARE(list->GetSortKeys()[0].column, 0);
    QVERIFY(list->GetSortKeys()[0].ascending != 0);
    QCOMPARE(window->StatusPane(0)->text(), QString("No file"));
    QCOMPARE(window->StatusPane(2)->text(), QString("  MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;"));
    QCOMPARE(window->StatusPane(2)->toolTip(), window->StatusPane(2)->text());
    // init removed Config.ini, so its presence shows that the first start wrote it.
    QVERIFY(QFile::exists(QString::fromStdString(Locations().configIni)));

    const struct {
        int id;
        const char* tip;
    } buttons[] = {
        {ID_ADD_FILES, "Add audio files to the current file list (F6)"},
        {ID_ADD_FOLDER, "Add the audio files of a folder and its subfolders to the file list (Ctrl+Shift+O)"},
        {ID_CONVERT_ALL, "Convert the files in the list (F3)"},
        {ID_OPTIONS, "Open the option dialog (Ctrl+O)"},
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
        // The inner scope destroys this window before the second one opens, so the layout found
        // there has to come from the store.
        auto window = OpenWindow();
        CReportCtrl* list = window->FileList();
        list->SetColumnWidth(5, 111);
        // The width is set before the column is hidden; the next start should find it hidden and
        // still remembering 111.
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
    // g_settings is global and keeps its 13 from one window to the next, so the file itself is
    // read to show that closing saved the value.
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
    // The keys are changed between the two closes, so a second save would leave a trace in the
    // store: column 7 in place of 0.
    window->FileList()->GetSortKeys() = {{7, 1}};
    window->show();
    // close() returns false when the window refuses the close event, and the Closed count must
    // stay at one.
    QVERIFY(!window->close());
    QCOMPARE(closed.count(), 1);
    std::vector<uint8_t> keys;
    QVERIFY(GetProfileBinary("FileList", "SortEx", keys));
    // The value starts with the first key's column, lowest byte first, so one byte is enough to
    // tell 0 from 7.
    QCOMPARE(keys.front(), uint8_t(0)); // still the keys of the first close
}

void MainWindowTest::shortcutsNeverFireInTheEditor()
{
    auto window = OpenWindow();
    // Shortcuts are matched only in an active window; without this wait the counts of zero below
    // would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(window.get(), kWaitMs));
    CReportCtrl* list = window->FileList();
    QVERIFY(list->InsertRow(LVIF_TEXT, 0, "song.mp4", 0, 0, 0, nullptr) == 0);
    QVERIFY(list->OpenCellEditor(0, 0));
    QLineEdit* editor = list->GetCellEditor();
    QVERIFY(editor);
    editor->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), kWaitMs);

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
        // A new spy for each key starts its count at zero, so a failure points to that key alone.
        QSignalSpy fired(window->Command(k.id), &QAction::triggered);
        QTest::keyClick(editor, k.key.key(), k.key.keyboardModifiers());
        QCOMPARE(fired.count(), 0);
        // The editor has to survive each key, or the next one would no longer be typed into an
        // editor.
        QVERIFY(list->IsCellEditorOpen());
    }

    // With the editor closed the same keys are commands again.
    list->CloseCellEditor(false);
    list->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), kWaitMs);
    // This is the counter-check: the same Ctrl+A that did nothing in the editor fires once when
    // the list has the focus.
    QSignalSpy selectAll(window->Command(ID_SELECT_ALL), &QAction::triggered);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectAll.count(), 1);
}

void MainWindowTest::contextMenuHasItsDefaultItem()
{
    auto window = OpenWindow();
    QMenu* menu = window->ListMenu();
    QList<QAction*> items = menu->actions();
    // Separators are left out so that the indexes below count commands only.
    items.removeIf([](const QAction* item) { return item->isSeparator(); });
    QCOMPARE(items.size(), 5);
    // Comparing pointers shows that the menu holds the window's own action, so its text, shortcut
    // and handler are shared with the other places that use it.
    QCOMPARE(items[0], window->Command(ID_CONVERT_SELECTED));
    QCOMPARE(items[0]->text(), QString("Convert Selected"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    QCOMPARE(items[1]->text(), QString("Open"));
    QCOMPARE(items[2]->text(), QString("Properties"));
    QCOMPARE(items[3], window->Command(ID_FILE_RENAME));
    QCOMPARE(items[4], window->Command(ID_FILE_REMOVE));
    QCOMPARE(menu->defaultAction(), items[0]);
    // Add Files and Add Folder, then (after a separator) the manual and About.
    QList<QAction*> empty = window->EmptyAreaMenu()->actions();
    QCOMPARE(empty.size(), 5);
    QVERIFY(empty[2]->isSeparator());
    // With the separator gone, the remaining four can be compared as one list, order included.
    empty.removeAt(2);
    QCOMPARE(empty, (QList<QAction*>{window->Command(ID_ADD_FILES), window->Command(ID_ADD_FOLDER),
                                     window->Command(ID_MANUAL), window->Command(ID_ABOUT)}));
}

void MainWindowTest::convertSelectedWithNothingSelectedOnlyMakesTheFolder()
{
    TempDir dir;
    auto window = OpenWindow();
    g_settings.DesDir = dir / "new/out"; // typed without its final separator

    // trigger() runs the connected slots before it returns, so the folder can be checked at once.
    // Both levels, new and out, are missing beforehand and have to be created.
    window->Command(ID_CONVERT_SELECTED)->trigger();

    QVERIFY(QFileInfo(QString::fromStdString(dir / "new/out")).isDir());
    QVERIFY(!QApplication::activeModalWidget());
}

void MainWindowTest::foldersGiveTheirMediaFilesRecursively()
{
    TempDir dir;
    const QDir root(QString::fromStdString(dir.path()));
    QVERIFY(root.mkpath("album/disc 2"));
    // The names cover an upper-case extension, a deeper folder and two files to leave out: the
    // search takes neither the picture nor the .mp3.
    for (const char* name : {"album/b.mp4", "album/A.M4A", "album/disc 2/c.m4b", "album/cover.jpg", "album/notes.mp3"}) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(root.mkpath("album/folder.mp4")); // a folder is searched, never listed

    std::vector<std::string> files;
    QStringList subfolders;
    // The second path does not exist and lies in no searched folder; a path given directly is
    // passed through as it is.
    for (const InputFile& file : ExpandFolders({root.filePath("album"), "/elsewhere/odd name.wav"})) {
        files.push_back(file.path);
        subfolders << QString::fromStdString(file.subfolder);
    }

    const std::vector<std::string> expected = {dir / "album/A.M4A", dir / "album/b.mp4", dir / "album/disc 2/c.m4b",
                                               "/elsewhere/odd name.wav"};
    QCOMPARE(files, expected);
    // The subfolder is relative to the folder that was given and ends in a separator, as "disc 2/"
    // does; files at the top and files given directly have an empty one.
    QCOMPARE(subfolders, (QStringList{"", "", "disc 2/", ""}));
}

namespace {

// A folder of two audio files, one of them below, and a text file.
QString MakeAudioFolder(const TempDir& dir)
{
    // The files are empty, which is enough for tests that look only at names.
    const QDir root(QString::fromStdString(dir.path()));
    root.mkpath("album/disc 2");
    for (const char* name : {"album/b.mp4", "album/disc 2/c.m4b", "album/notes.txt"}) {
        QFile file(root.filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    return root.filePath("album");
}

QStringList ListedNames(CKIRODlg& window)
{
    QStringList names;
    for (int row = 0; row < window.FileList()->GetItemCount(); ++row)
        names << window.FileList()->GetCellText(row, 0);
    return names;
}

// The widget a drop at that point of the window goes to, found as the platform finds it:
// the widget there or its nearest parent that takes drops.
QWidget* DropTargetAt(QWidget& window, QPoint at)
{
    QWidget* widget = window.childAt(at);
    // The walk stops at the window itself, even when that takes no drops; the last line then turns
    // it into null.
    while (widget && !widget->isWindow() && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget && widget->acceptDrops() ? widget : nullptr;
}

// Drags data onto target and drops it there, as a file manager offering actions does
// (proposing a move, as one does with Shift held); the action the drop was taken with, or
// IgnoreAction when it was refused.
Qt::DropAction Drop(QWidget& target, QMimeData& data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
{
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Move is proposed on purpose: a receiver that merely accepts the proposal would return
    // MoveAction, so CopyAction in the result shows that it chose the copy itself.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&target, &enter);
    // A target that refuses the enter event is sent no drop, just as in a real drag.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

// Over the rows, the empty area, the headings, the toolbar and the status bar a drop goes
// to the window, which adds the files and searches the folders.
void MainWindowTest::dropsAddFilesAndFolders()
{
    TempDir dir;
    const QString album = MakeAudioFolder(dir);
    auto window = OpenWindow();
    // The first start is maximized, so the window is brought back to normal before it gets a fixed
    // size.
    window->showNormal();
    window->resize(900, 600);
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
    CReportCtrl* list = window->FileList();
    auto in = [&](QWidget* part, QPoint at) { return part->mapTo(window.get(), at); };
    const QPoint places[] = {
        in(list->viewport(), QPoint(40, list->viewport()->height() - 20)),
        in(list->header(), list->header()->rect().center()),
        in(window->findChild<QToolBar*>(), QPoint(20, 20)),
        in(window->statusBar(), window->statusBar()->rect().center()),
    };
    for (const QPoint& at : places)
        QCOMPARE(DropTargetAt(*window, at), window.get());

    QMimeData text;
    // The text is the path of a real folder, but it is carried as plain text and not as a URL, so
    // it is refused.
    text.setText(album);
    QCOMPARE(Drop(*window, text), Qt::IgnoreAction);
    QMimeData remote;
    // A URL that names no local file is refused too.
    remote.setUrls({QUrl("https://example.org/a.mp4")});
    QCOMPARE(Drop(*window, remote), Qt::IgnoreAction);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(album), QUrl::fromLocalFile(album + "/notes.txt")});
    // Never a move: the source would delete the files it dragged here.
    QCOMPARE(Drop(*window, files, Qt::MoveAction), Qt::IgnoreAction);
    // None of the three refused drops may have added a row.
    QCOMPARE(window->FileList()->GetItemCount(), 0);

    QCOMPARE(Drop(*window, files), Qt::CopyAction);
    // The folder is searched and gives its two audio files, while notes.txt is listed because it
    // was dropped by itself. It appears once, since the search of the folder skips it.
    QTRY_COMPARE_WITH_TIMEOUT(ListedNames(*window), (QStringList{"b.mp4", "c.m4b", "notes.txt"}), kWaitMs);
    // Loading has to be over before the row's rectangle is taken and before the temporary folder
    // goes away.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Panel()->IsLoading(), kWaitMs);
    // Over a row now.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QCOMPARE(DropTargetAt(*window, in(list->viewport(), row.center())), window.get());
}

void MainWindowTest::addFolderListsItsAudioFiles()
{
    TempDir dir;
    const QString album = MakeAudioFolder(dir);
    auto window = OpenWindow();
    QCOMPARE(window->Command(ID_ADD_FOLDER)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    QString title;
    // The handler is set up before the command is triggered, because the trigger does not return
    // until the dialog has been closed.
    WhenModalIsUp<QFileDialog>([&](QFileDialog& chooser) {
        title = chooser.windowTitle();
        chooser.selectFile(album);
        // accept() is protected in QFileDialog but public in QDialog. As it is virtual, the call
        // through the base still runs the file dialog's version.
        static_cast<QDialog&>(chooser).accept();
    });
    window->Command(ID_ADD_FOLDER)->trigger();
    QCOMPARE(title, QString("Add Folder"));
    QTRY_COMPARE_WITH_TIMEOUT(ListedNames(*window), (QStringList{"b.mp4", "c.m4b"}), kWaitMs);
}

void MainWindowTest::statusPanesShareTheBar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    QTest::newRow("wide") << 1600 << true;
    QTest::newRow("1100 px") << 1100 << true;
    QTest::newRow("narrow") << 640 << false;
    QTest::newRow("very narrow") << 320 << false;
}

// Pane 1 shows the text of a large selection whole where the bar has room for all three
// texts; in a narrower bar it ends in "…" and its tooltip holds the whole text. The
// panes never overlap and stay inside the bar.
void MainWindowTest::statusPanesShareTheBar()
{
    QFETCH(int, width);
    QFETCH(bool, whole);
    auto window = OpenWindow();
    // Waiting for the maximized state first keeps a late change of state from overriding the width
    // set below.
    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), kWaitMs);
    window->showNormal();
    window->resize(width, 500);
    QTRY_COMPARE_WITH_TIMEOUT(window->width(), width, kWaitMs);
    QApplication::processEvents();
    // New texts in a bar of a settled width: the panes are shared out again.
    window->StatusPane(0)->SetPaneText("1234 file(s)   20480.00 MB   99:59:59");
    const QString selection = "1234 file(s) selected, 20480.00 MB   99:59:59";
    window->StatusPane(1)->SetPaneText(selection);
    QApplication::processEvents();

    StatusBarPane* pane = window->StatusPane(1);
    // The width is measured with the pane's own font, so the test does not depend on which fonts
    // the machine has. The widths of the rows still have to lie clearly on one side of it.
    const int needed = pane->fontMetrics().horizontalAdvance(selection);
    QCOMPARE(pane->contentsRect().width() >= needed, whole);
    QCOMPARE(pane->IsElided(), !whole);
    if (whole) {
        QCOMPARE(pane->ShownText(), selection);
        // A text shown whole needs no copy in the tooltip, which keeps its general wording.
        QCOMPARE(pane->toolTip(), QString("No file selected"));
    } else {
        QVERIFY(pane->ShownText().endsWith(QChar(0x2026)));
        // The shortened text must itself fit, ellipsis included, or it would be cut a second time
        // when painted.
        QVERIFY(pane->fontMetrics().horizontalAdvance(pane->ShownText()) <= pane->contentsRect().width());
        QCOMPARE(pane->toolTip(), selection);
    }
    QStatusBar* bar = window->statusBar();
    auto inBar = [&](int i) {
        const StatusBarPane* p = window->StatusPane(i);
        // The pane's corner is mapped into the bar's coordinates, so that all three rectangles can
        // be compared with each other and with bar->rect().
        return QRect(p->mapTo(bar, QPoint()), p->size());
    };
    for (int i = 0; i < 3; ++i) {
        QVERIFY(inBar(i).width() > 0);
        QVERIFY(bar->rect().contains(inBar(i)));
        if (i > 0)
            QVERIFY(inBar(i - 1).right() < inBar(i).left());
    }
}

void MainWindowTest::shareWidths_data()
{
    QTest::addColumn<std::vector<int>>("needs");
    QTest::addColumn<int>("room");
    QTest::addColumn<std::vector<int>>("widths");
    using V = std::vector<int>;
    // The factors 1, 1, 2 make four parts: 800 / 4 is 200, so the panes get 200, 200 and 400.
    QTest::newRow("every text fits its share") << V{100, 100, 100} << 800 << V{200, 200, 400};
    // The shares would be 250, 250 and 500. The text of 270 keeps its width, and the remaining 730
    // is split 1 to 2 into 243 and 487, rounded so that the sum is still 1000.
    QTest::newRow("a text wider than its share") << V{150, 270, 390} << 1000 << V{243, 270, 487};
    // Shares of 230 are too small for both 240 and 270, so the last pane gets what is left of 920,
    // which is 410.
    QTest::newRow("two texts wider than their shares") << V{240, 270, 400} << 920 << V{240, 270, 410};
    QTest::newRow("exactly the texts") << V{200, 300, 500} << 1000 << V{200, 300, 500};
    // The texts need 1000 and there is room for 500, so each is halved.
    QTest::newRow("texts wider than the room") << V{200, 300, 500} << 500 << V{100, 150, 250};
    QTest::newRow("no room") << V{200, 300, 500} << 0 << V{0, 0, 0};
    // Negative room counts as none, so no width ever falls below zero.
    QTest::newRow("less than no room") << V{200, 300, 500} << -8 << V{0, 0, 0};
}

// The panes' widths: shares by the stretch factors, a text wider than its share keeps its
// width, and too little room cuts every text by the same part.
void MainWindowTest::shareWidths()
{
    QFETCH(std::vector<int>, needs);
    QFETCH(int, room);
    QFETCH(std::vector<int>, widths);
    // The vectors are compared whole, so the rounding of each pane counts as well as the sum.
    QCOMPARE(ShareWidths(needs, {1, 1, 2}, room), widths);
}
