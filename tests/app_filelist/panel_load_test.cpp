/*
 * Follows loads into a FileListPanel from the request to their end, and checks that rows, records,
 * totals, window title and busy window agree. Tests that depend on timing replace the file reading
 * with a GatedReader over made-up numbered paths: its gate holds the loader at a chosen count, its
 * read counter tells how far it got, and a delay per file can slow it down. They wait for that
 * point, act on the list or the panel, open the gate and wait for the end. Others read real files
 * or pass in a small reader of their own.
 */
#include "filelist_tests.h"

#include "app/busy_dialog.h"
#include "app/main_window_files.h"
#include "app/progress_window.h"
#include "batch/progress_controls.h"
#include "contrast_ratio.h"
#include "plain_palette.h"
#include "filelist_support.h"
#include "modal_window.h"
#include "fixtures.h"
#include "temp_dir.h"
#include "ui/dark_palette.h"
#include "ui/report/color_ref.h"
#include "ui/report/list_busy.h"
#include "ui/report/list_colors.h"

#include <QApplication>
#include <QPushButton>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

constexpr COLORREF kRed = Rgb(255, 0, 0);

// Selects the listed rows whose made-up number satisfies pick.
template <class Pick>
int SelectWhere(CReportCtrl& list, Pick pick)
{
    // The number of a made-up file is kept as its size in MB, in the record each row points to.
    int selected = 0;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const auto* entry = static_cast<const FileEntry*>(list.GetRowUserData(row));
        const bool chosen = pick(int(entry->sizeMB));
        // Rows not picked are unselected outright, so nothing selected earlier gets into the next
        // removal.
        list.ApplyRowStates(row, chosen ? ROWSTATE_SELECTED : ROWSTATE_UNSELECTED);
        selected += chosen;
    }
    return selected;
}

std::set<int> ListedNumbers(CReportCtrl& list)
{
    // A set drops repeats, so comparing its size with the number of rows reveals a file listed
    // twice.
    std::set<int> numbers;
    for (int row = 0; row < list.GetItemCount(); ++row)
        numbers.insert(int(static_cast<const FileEntry*>(list.GetRowUserData(row))->sizeMB));
    return numbers;
}

bool LoadFlagsClear(FileListPanel& panel, ListWindow& window)
{
    // Everything a load switches on must be off again: the panel's own state, the busy window
    // whether armed or already shown, the changed title and the global busy flag.
    return !panel.IsLoading() && !panel.BusyDialog()->IsArmed() && !panel.BusyDialog()->isVisible()
        && window.windowTitle() == QStringLiteral("Tonvera") && !g_listBusy.load();
}

} // namespace

void PanelLoadTest::loadsRealFilesWithTotals()
{
    TempDir dir;
    QStringList paths;
    // Made out of order, so that the sorted rows below cannot come from the order of adding.
    for (int seconds : {3, 1, 2}) {
        AacFixture fixture;
        fixture.seconds = seconds;
        const std::string path = MakeAacMp4(dir / ("tone" + std::to_string(seconds) + ".mp4"), fixture);
        QVERIFY(!path.empty());
        paths << QString::fromStdString(path);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the load starts.
    std::ofstream(dir / "damaged.mp4") << "no box here";
    // Nobody ever writes to this FIFO, so a loader that opened it for reading would wait for good
    // and the load would not end.
    QVERIFY(mkfifo((dir / "pipe.mp4").c_str(), 0600) == 0);
    paths << QString::fromStdString(dir / "damaged.mp4") << QString::fromStdString(dir / "pipe.mp4");

    ListWindow window;
    FileListPanel panel(&window.list(), &window);
    QSignalSpy loading(&panel, &FileListPanel::LoadingChanged);
    panel.AddFiles(paths);
    QVERIFY(panel.IsLoading());
    QVERIFY(WaitLoadEnd(panel));
    // Two signals for the whole load, the last one false; one per batch of rows would be too many.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(loading.last().at(0).toBool(), false);

    CReportCtrl& list = window.list();
    QCOMPARE(list.GetItemCount(), 5);
    const QStringList sorted = {"damaged.mp4", "pipe.mp4", "tone1.mp4", "tone2.mp4", "tone3.mp4"};
    double seconds = 0;
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(list.GetCellText(row, 0), sorted[row]);
        // The damaged file and the FIFO sort before the three tones, so rows 0 and 1 are the
        // unknown ones, and only their type may be red.
        const bool unknown = row < 2;
        QCOMPARE(list.GetCellText(row, 2), unknown ? QStringLiteral("Unknown") : QStringLiteral("MP4"));
        QCOMPARE(list.GetCellTextColor(row, 2) == kRed, unknown);
        QVERIFY(list.GetCellImage(row, 0) >= 0);
        seconds += static_cast<const FileEntry*>(list.GetRowUserData(row))->durationSec;
    }
    QCOMPARE(list.GetCellImage(2, 0), list.GetCellImage(4, 0)); // one image per type
    // QCOMPARE allows doubles a tiny relative difference, so adding the durations in another order
    // than the panel does no harm.
    QCOMPARE(panel.State().TotalDurationSec(), seconds);
    QVERIFY(panel.TotalsText().startsWith(QStringLiteral("5 file(s)   ")));
    QVERIFY(LoadFlagsClear(panel, window));
}

void PanelLoadTest::rowsLandRightUnderSortAndRemoveDuringALoad()
{
    ListWindow window;
    CReportCtrl& list = window.list();
    GatedReader gated;
    // Lets 300 of the 1000 files be read and then holds the loader, so the list can be sorted and
    // thinned in the middle of a load.
    gated.gate->store(300);
    FileListPanel panel(&list, &window, gated.Reader());
    panel.AddFiles(NumberPaths(1000));
    // Rows arrive in batches, so the test does not wait for all 300 files read to be listed.
    QTRY_VERIFY_WITH_TIMEOUT(list.GetItemCount() >= 256, 60000);

    // Largest first while rows keep coming, then remove some from the middle.
    list.GetSortKeys() = {ColumnSortInfo{3, 0}};
    // Only the rows listed so far are sorted; those still to come have to be fitted in by the
    // panel.
    list.SortRowRange(0, list.GetItemCount() - 1, true);
    int removed = SelectWhere(list, [](int n) { return n % 3 == 0; });
    panel.RemoveSelected();
    QVERIFY(RowsMatchRecords(list));

    gated.gate->store(700);
    QTRY_VERIFY_WITH_TIMEOUT(gated.read->load() >= 700, 60000);
    QVERIFY(panel.IsLoading());
    // Counts the rows actually listed at this moment, so the sum stays right however many batches
    // have arrived. Number 22 leaves 1 when divided by 7 and by 3, so it goes now if it is listed;
    // 15 is divisible by 3 and stays out of this pick.
    removed += SelectWhere(list, [](int n) { return n % 7 == 1 && n % 3 != 0; });
    panel.RemoveSelected();
    QVERIFY(RowsMatchRecords(list));

    // More than a billion, far above any number of files used here: the gate is open for good.
    gated.gate->store(1 << 30);
    QVERIFY(WaitLoadEnd(panel));
    QVERIFY(RowsMatchRecords(list));
    QCOMPARE(list.GetItemCount(), 1000 - removed);
    QCOMPARE(panel.State().Count(), 1000 - removed);
    const std::set<int> numbers = ListedNumbers(list);
    // As many different numbers as rows: nothing was listed twice and no removed row came back.
    QCOMPARE(int(numbers.size()), 1000 - removed);
    double total = 0;
    // A file's number is also its size, so the sum of the numbers left is the total the panel must
    // show.
    for (int n : numbers)
        total += n;
    QCOMPARE(panel.State().TotalSizeMB(), total);
    // The end of the load sorts by the keys in force: largest first.
    for (int row = 1; row < list.GetItemCount(); ++row)
        QVERIFY(list.GetCellText(row - 1, 3).toDouble() >= list.GetCellText(row, 3).toDouble());
}

void PanelLoadTest::cancelStopsTheLoad_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void PanelLoadTest::cancelStopsTheLoad()
{
    QFETCH(QString, how);
    ListWindow window;
    window.show();
    GatedReader gated;
    // 3000 files at 20 ms each take at least a minute, so the busy window has time to appear and
    // the cancel comes well before the end.
    gated.msPerFile = 20;
    FileListPanel panel(&window.list(), &window, gated.Reader());
    QSignalSpy loading(&panel, &FileListPanel::LoadingChanged);
    panel.AddFiles(NumberPaths(3000));
    CBusyDialog* busy = panel.BusyDialog();
    QTRY_VERIFY_WITH_TIMEOUT(busy->isVisible(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(busy->windowTitle().startsWith(QStringLiteral("Reading  ")), 30000);
    QCOMPARE(window.windowTitle(), QStringLiteral("Loading files, this may takes up to minutes, please wait..."));
    panel.AddFiles(NumberPaths(5, 5000)); // waiting for this load: cancelled with it

    if (how == "button")
        QTest::mouseClick(busy->GetDlgItem(CBusyDialog::kCancelId), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(busy, Qt::Key_Escape);
    else
        busy->close();
    // However it was asked for, the cancel has to end in the same state, so all checks from here
    // on are shared.
    QVERIFY(WaitLoadEnd(panel));
    QVERIFY(gated.read->load() < 3000);
    // Cancelling drops nothing already read: each file counted by the reader has its row.
    QCOMPARE(window.list().GetItemCount(), gated.read->load());
    // 5000 is the first number of the waiting request; its absence shows that the request was
    // dropped, not started next.
    QCOMPARE(ListedNumbers(window.list()).count(5000), size_t(0));
    QVERIFY(LoadFlagsClear(panel, window));
    QCOMPARE(loading.last().at(0).toBool(), false);
    QVERIFY(RowsMatchRecords(window.list()));
}

// Files handed over or dropped during a load are never lost: they are read after it.
void PanelLoadTest::aLoadAskedForDuringALoadFollowsIt()
{
    ListWindow window;
    GatedReader gated;
    // Holds the first load after one file, so the two later requests surely arrive while it is
    // running.
    gated.gate->store(1);
    FileListPanel panel(&window.list(), &window, gated.Reader());
    panel.AddFiles(NumberPaths(5));
    panel.AddFiles(NumberPaths(5, 100));
    panel.AddFiles(NumberPaths(1, 200));
    gated.gate->store(1 << 30);
    QVERIFY(WaitLoadEnd(panel));
    // 5, 5 and 1 files make 11, from both waiting requests as well as from the first.
    QCOMPARE(ListedNumbers(window.list()), (std::set<int>{0, 1, 2, 3, 4, 100, 101, 102, 103, 104, 200}));
    QVERIFY(RowsMatchRecords(window.list()));
    QVERIFY(LoadFlagsClear(panel, window));
    panel.AddFiles(NumberPaths(2, 100));
    QVERIFY(WaitLoadEnd(panel));
    // 100 and 101 were listed already and get a second row each, so 11 rows become 13.
    QCOMPARE(window.list().GetItemCount(), 13);
}

// Add Files during a load stops it (what it read stays) and adds the chosen files; a
// name typed without an extension gets ".mp4".
void PanelLoadTest::addFilesReplacesARunningLoad()
{
    RecordedBoxes boxes;
    TempDir dir;
    std::ofstream(dir / "song.mp4") << "not media";
    ListWindow window;
    window.show();
    GatedReader gated;
    gated.msPerFile = 20;
    const FileReader numbers = gated.Reader();
    // Sends absolute paths to the real reader and made-up numbers to the gated one, so the chosen
    // file is truly read while the slow load stays artificial.
    FileListPanel panel(&window.list(), &window, [numbers](const std::string& path, FileRow& row) {
        return path.front() == '/' ? ReadFileRow(path, row) : numbers(path, row);
    });
    panel.AddFiles(NumberPaths(3000));
    QTRY_VERIFY_WITH_TIMEOUT(gated.read->load() > 0, 30000);

    bool loadingWhileChoosing = true;
    QString filter;
    // Arranged beforehand, because ChooseAndAddFiles does not return while its dialog is open.
    WhenModalIsUp<QFileDialog>([&](QFileDialog& chooser) {
        // Noted inside the dialog: the running load must have stopped before the user chooses, not
        // only once files are picked.
        loadingWhileChoosing = panel.IsLoading();
        filter = chooser.nameFilters().join(";;");
        chooser.selectFile(QString::fromStdString(dir / "song"));
        // accept is protected in QFileDialog but public in QDialog, so it is called through the
        // base class.
        static_cast<QDialog&>(chooser).accept();
    });
    panel.ChooseAndAddFiles();
    QVERIFY(WaitLoadEnd(panel));

    QVERIFY(!loadingWhileChoosing);
    QCOMPARE(filter, QStringLiteral("MP4 audio (*.mp4 *.m4a *.m4b);;All files (*)"));
    QVERIFY(gated.read->load() < 3000);
    // All files read before the stop keep their rows, and song.mp4 adds one more.
    QCOMPARE(window.list().GetItemCount(), gated.read->load() + 1);
    QStringList names;
    for (int row = 0; row < window.list().GetItemCount(); ++row)
        names << window.list().GetCellText(row, 0);
    QVERIFY2(names.contains(QStringLiteral("song.mp4")), qPrintable(names.filter(".mp4").last()));
    QVERIFY(boxes.Texts().empty());
}

void PanelLoadTest::removeAndSelectAllNeverStopALoad()
{
    ListWindow window;
    GatedReader gated;
    gated.gate->store(300);
    FileListPanel panel(&window.list(), &window, gated.Reader());
    panel.AddFiles(NumberPaths(600));
    QTRY_VERIFY_WITH_TIMEOUT(window.list().GetItemCount() >= 256, 60000);
    panel.SelectAll();
    QVERIFY(panel.IsLoading());
    // The number of rows about to go, taken before the removal empties the list.
    const int removed = window.list().GetItemCount();
    panel.RemoveSelected();
    QVERIFY(panel.IsLoading());
    QCOMPARE(panel.State().Count(), 0);
    gated.gate->store(1 << 30);
    QVERIFY(WaitLoadEnd(panel));
    QCOMPARE(gated.read->load(), 600);
    // Files read later still arrive after everything was removed: had 256 rows gone, 344 would be
    // listed at the end.
    QCOMPARE(window.list().GetItemCount(), 600 - removed);
    QVERIFY(RowsMatchRecords(window.list()));
}

void PanelLoadTest::anErrorClearsEveryFlag()
{
    RecordedBoxes boxes;
    ListWindow window;
    GatedReader gated;
    gated.failAt = 300;
    FileListPanel panel(&window.list(), &window, gated.Reader());
    QSignalSpy loading(&panel, &FileListPanel::LoadingChanged);
    panel.AddFiles(NumberPaths(600));
    QVERIFY(WaitLoadEnd(panel));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"An Error Occurred While Loading Files!"});
    // Reading fails after 300 files, numbers 0 to 299, and their rows stay.
    QCOMPARE(window.list().GetItemCount(), 300);
    QVERIFY(LoadFlagsClear(panel, window));
    QCOMPARE(loading.last().at(0).toBool(), false);

    // The panel must be usable after an error: three more files make 303 rows.
    panel.AddFiles(NumberPaths(3, 1000));
    QVERIFY(WaitLoadEnd(panel));
    QCOMPARE(window.list().GetItemCount(), 303);
}

void PanelLoadTest::shortLoadNeverShowsTheBusyWindow()
{
    ListWindow window;
    window.show();
    GatedReader gated;
    FileListPanel panel(&window.list(), &window, gated.Reader());
    int shows = 0;
    // Counts Show events instead of asking isVisible later, so a window that only flashed up is
    // caught too.
    struct ShowCounter : QObject {
        int& count;
        explicit ShowCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Show;
            // Returning false lets the busy window handle the event as usual; the filter only
            // watches.
            return false;
        }
    } counter(shows);
    panel.BusyDialog()->installEventFilter(&counter);
    panel.AddFiles(NumberPaths(3));
    QVERIFY(WaitLoadEnd(panel));
    // Past the delay: the window must not come up after the load.
    QTest::qWait(CBusyDialog::kShowDelayMs + 300);
    QCOMPARE(shows, 0);
    QCOMPARE(window.list().GetItemCount(), 3);
}

void PanelLoadTest::stopLoadingEndsTheLoadBounded()
{
    ListWindow window;
    GatedReader gated;
    // 20000 files at 2 ms each take at least 40 seconds, so the load cannot simply finish within
    // the 30 that StopLoading is given.
    gated.msPerFile = 2;
    {
        FileListPanel panel(&window.list(), &window, gated.Reader());
        panel.AddFiles(NumberPaths(20000));
        QTRY_VERIFY_WITH_TIMEOUT(gated.read->load() >= 10, 30000);
        QVERIFY(panel.StopLoading(30000));
        QVERIFY(LoadFlagsClear(panel, window));
        // What was read up to the stop must be in the list by the time StopLoading returns.
        QCOMPARE(window.list().GetItemCount(), gated.read->load());
        QVERIFY(RowsMatchRecords(window.list()));
    }

    // A loader stuck in a file is left to finish on its own; the panel can still go.
    ListWindow other;
    GatedReader stuck;
    // The gate stops the loader after five of ten files, and nothing opens it until the panel is
    // gone.
    stuck.gate->store(5);
    {
        FileListPanel panel(&other.list(), &other, stuck.Reader());
        panel.AddFiles(NumberPaths(10));
        QTRY_VERIFY_WITH_TIMEOUT(stuck.read->load() >= 5, 30000);
        // The 50 ms run out while the loader is stuck. StopLoading then says false and the panel
        // still counts as loading, which is the state it is destroyed in.
        QVERIFY(!panel.StopLoading(50));
        QVERIFY(panel.IsLoading());
    }
    stuck.gate->store(1 << 30);
    // A sixth file read proves that the loader went on after the panel was destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(stuck.read->load() >= 6, 30000);
    // Delivers whatever the loader may still have queued, so that a call into the destroyed panel
    // would show here and not in a later test.
    QCoreApplication::processEvents();
}

void PanelLoadTest::survivesItsWindowGoingFirst()
{
    GatedReader gated;
    gated.gate->store(3);
    // Made with new so that it can be deleted before the panel, the reverse of the order local
    // variables would give.
    auto* window = new ListWindow;
    FileListPanel panel(&window->list(), window, gated.Reader());
    panel.AddFiles(NumberPaths(10));
    QTRY_VERIFY_WITH_TIMEOUT(gated.read->load() >= 3, 30000);
    delete window;
    gated.gate->store(1 << 30);
    // Ending the load must not depend on the window or its list, both gone by now.
    QVERIFY(panel.StopLoading(30000));
    QVERIFY(!panel.IsLoading());
    // With the list gone there are no rows to report; the answer is empty, not a read of destroyed
    // rows.
    QVERIFY(panel.Files(false).empty());
}

void PanelLoadTest::unknownTypeReadsOnItsRow_data()
{
    QTest::addColumn<QPalette>("atLoad");
    QTest::addColumn<QPalette>("shown");
    const QPalette light = PlainPalette(Qt::white, Qt::black);
    const QPalette grey = PlainPalette(QColor(60, 60, 60), QColor(220, 220, 220));
    QTest::newRow("light") << light << light;
    QTest::newRow("dark") << DarkPalette() << DarkPalette();
    QTest::newRow("grey") << grey << grey;
    // In this row and the next the palette checked differs from the one at load time, so colors
    // worked out once during the load and kept would fail.
    QTest::newRow("light, then dark") << light << DarkPalette();
    QTest::newRow("dark, then light") << DarkPalette() << light;
}

// The "Unknown" type of a damaged file reads on its flagged row: the classic red on a
// light palette, and in a dark one a red of normal text's contrast on the dark band, also
// after the palette changes under the loaded rows.
void PanelLoadTest::unknownTypeReadsOnItsRow()
{
    QFETCH(QPalette, atLoad);
    QFETCH(QPalette, shown);
    TempDir dir;
    std::ofstream(dir / "damaged.mp4") << "no box here";
    ListWindow window;
    CReportCtrl& list = window.list();
    window.setPalette(atLoad);
    FileListPanel panel(&list, &window);
    panel.AddFiles({QString::fromStdString(dir / "damaged.mp4")});
    QVERIFY(WaitLoadEnd(panel));
    QCOMPARE(list.GetItemCount(), 1);
    QCOMPARE(list.GetCellText(0, 2), QStringLiteral("Unknown"));
    window.setPalette(shown);
    // Has the row colors worked out anew for the palette just set.
    list.RefreshRowColors(false);

    const QColor band = ColorFromRef(ListColorsOf(shown).flaggedRow);
    QCOMPARE(ColorFromRef(list.GetCellBackColor(0, 2)), band);
    const QColor text = ColorFromRef(list.GetCellTextColor(0, 2));
    // Decided by comparing base and text lightness, so the grey palette is judged by its colors
    // and not by being DarkPalette.
    const bool darkBase = shown.color(QPalette::Base).lightness() < shown.color(QPalette::Text).lightness();
    if (!darkBase) {
        QCOMPARE(list.GetCellTextColor(0, 2), kRed);
        return;
    }
    QVERIFY2(Contrast(text, band) >= 4.5, qPrintable(text.name() + " on " + band.name()));
    // A color without any hue gives -1 here, so text that had turned white or grey would not pass
    // for red.
    QCOMPARE(text.hsvHue(), 0); // still a red, only lighter
}

// A book's row counts its chapters, a file without any leaves the cell empty, and the
// counts sort as numbers: 12 after 3.
void PanelLoadTest::aBookShowsHowManyChaptersItHolds()
{
    // 12 and 3 are chosen because as text "12" sorts before "3". The reader below uses this map by
    // reference, so it is declared before the panel and outlives it.
    const std::map<std::string, size_t> chapters = {{"/books/a.m4b", 12}, {"/books/b.m4b", 3}, {"/books/c.mp4", 0},
                                                    {"/books/d.m4b", 1}};
    ListWindow window;
    CReportCtrl& list = window.list();
    FileListPanel panel(&list, &window, [&chapters](const std::string& path, FileRow& row) {
        SetRowPath(row, path);
        row.entry.sampleRate = 44100;
        row.entry.channels = 2;
        for (size_t n = 0; n < chapters.at(path); ++n)
            row.chapters.push_back({n * 44100, "Chapter " + std::to_string(n + 1)});
        return true;
    });
    panel.AddFiles({"/books/a.m4b", "/books/b.m4b", "/books/c.mp4", "/books/d.m4b"});
    QVERIFY(WaitLoadEnd(panel));
    auto cells = [&list] {
        QStringList shown;
        for (int row = 0; row < list.GetItemCount(); ++row)
            shown << list.GetCellText(row, kNameColumn) + "=" + list.GetCellText(row, kChaptersColumn);
        return shown;
    };
    QCOMPARE(cells(), QStringList({"a.m4b=12", "b.m4b=3", "c.mp4=", "d.m4b=1"}));
    // The 1 sorts ascending. The file without chapters comes first, though its cell is empty and
    // not "0".
    list.GetSortKeys() = {ColumnSortInfo{kChaptersColumn, 1}};
    list.SortRowRange(0, list.GetItemCount() - 1, false);
    QCOMPARE(cells(), QStringList({"c.mp4=", "d.m4b=1", "b.m4b=3", "a.m4b=12"}));
    // The sort changed the order of the rows, so each file is looked up by its path: "/books/" and
    // "a.m4b" joined give the key again. An unknown path would throw.
    for (const ListedFile& file : panel.Files(false))
        QCOMPARE(file.chapters.size(), chapters.at(file.folder + file.name));
}

// A folder added to the list, with "Keep the Folder Structure" on, is mirrored below the
// output folder by the window's batch, whatever order the rows are in by then; a file
// added alone goes to the output folder itself. With the structure off, every MP3 goes
// there.
void PanelLoadTest::aFolderKeepsItsTreeBelowTheOutputFolder()
{
    TempDir dir;
    AacFixture fixture;
    // Half a second of sound keeps the eight conversions of this test short.
    fixture.seconds = 0.5;
    for (const char* name : {"library/rock/one.mp4", "library/rock/live/two.m4a", "library/three.mp4", "single.mp4"}) {
        std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
        QVERIFY(!MakeAacMp4(dir / name, fixture).empty());
    }
    ListWindow window;
    FileListPanel panel(&window.list(), &window);
    // One folder and one single file are added. What lies below library is kept, but not the name
    // library itself: library/rock/one.mp4 becomes tree/rock/one.mp3.
    panel.AddFiles(ExpandFolders({QString::fromStdString(dir / "library"), QString::fromStdString(dir / "single.mp4")}));
    QVERIFY(WaitLoadEnd(panel));
    QCOMPARE(window.list().GetItemCount(), 4);
    // Name descending: the rows move, and each keeps its own folder.
    window.list().GetSortKeys() = {ColumnSortInfo{0, 0}};
    window.list().SortRowRange(0, 3, false);
    QCOMPARE(window.list().GetCellText(0, 0), QStringLiteral("two.m4a"));

    for (const bool tree : {true, false}) {
        EncoderSettings settings;
        // Each round writes to a folder of its own, so the second does not find the files of the
        // first.
        settings.DesDir = dir / (tree ? "tree/" : "flat/");
        settings.KeepFolderTree = tree;
        // Queued before the conversion starts, because RunConversion blocks in its modal window;
        // the lambda then runs from that window's event loop.
        QTimer::singleShot(0, [] {
            QWidget* progress = nullptr;
            // The window is assigned within the condition, and its title is asked for only once
            // there is one. Polling keeps processing events, so the conversion goes on meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT((progress = QApplication::activeModalWidget()) &&
                                         progress->windowTitle() == QStringLiteral("Finished Converting"),
                                     60000);
            // The cancel button also closes the finished window, and clicking it lets
            // RunConversion return.
            if (auto* finish = qobject_cast<QPushButton*>(GetDlgItem(progress, IDC_CANCEL_BUTTON)))
                finish->click();
        });
        RunConversion(&window, panel.Files(false), settings);
        const std::set<std::string> expected = tree
            ? std::set<std::string>{"tree/rock/one.mp3", "tree/rock/live/two.mp3", "tree/three.mp3", "tree/single.mp3"}
            : std::set<std::string>{"flat/one.mp3", "flat/two.mp3", "flat/three.mp3", "flat/single.mp3"};
        std::set<std::string> written;
        // Paths are taken relative to the temporary folder, so they begin with tree/ or flat/.
        // Directories are left out, and a stray extra file would make the sets differ.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(settings.DesDir)) {
            if (entry.is_regular_file())
                written.insert(std::filesystem::relative(entry.path(), dir.path()).string());
        }
        QCOMPARE(written, expected);
    }
}
