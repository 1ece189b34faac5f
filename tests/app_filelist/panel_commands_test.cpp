/*
 * Drives a FileListPanel through its rename, open and outcome commands on files in a temporary
 * folder, and compares what the user is told with what is in the list and on disk. A test sets up
 * its recorders for message boxes and opened files first, writes the files, loads them and waits
 * for the load to end, and only then selects rows and calls a command. Results that may arrive
 * later are polled for up to 30 seconds, while outcomes are checked straight after the call. File
 * contents such as "A" and "B" show which file ended up under which name.
 */
#include "filelist_tests.h"

#include "app/main_window_files.h"
#include "file_bytes.h"
#include "filelist_support.h"
#include "fixtures.h"
#include "stand_in_opener.h"
#include "temp_dir.h"

#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <map>
#include <sys/stat.h>

namespace {

// A folder with a.mp4 and b.mp4 (not media: their contents tell them apart), loaded
// into a panel and sorted by name, so a.mp4 is row 0.
struct LoadedFolder {
    // The order of these members matters: the panel is built on the window's list, so it comes
    // after the window and is destroyed before it, and the folder outlives both.
    TempDir dir;
    ListWindow window;
    FileListPanel panel{&window.list(), &window};

    // Takes names relative to the folder. It compares the count of the whole list with the names
    // given, so it fits only the first load into an empty list; a file left out makes it false.
    bool Load(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << QString::fromStdString(dir / name.toStdString());
        panel.AddFiles(paths);
        return WaitLoadEnd(panel) && window.list().GetItemCount() == names.size();
    }
    CReportCtrl& list() { return window.list(); }
};

// Opens the editor on the first selected row through the command, types and commits.
void RenameThroughEditor(LoadedFolder& folder, int row, const QString& text)
{
    // The rename command takes the first selected row, so no row above this one may be selected
    // already.
    folder.list().ApplyRowStates(row, ROWSTATE_SELECTED);
    folder.panel.RenameSelected();
    // A failed check leaves only this helper; the calling test still runs on.
    QVERIFY(folder.list().IsCellEditorOpen());
    folder.list().GetCellEditor()->setText(text);
    folder.list().CloseCellEditor(true);
}

// The file: address a stand-in opener's call got, bytes as they are on disk.
QByteArray OpenedPath(const QString& call)
{
    // Drops the two characters "1|" and decodes the rest into bytes, not text, so that %FF comes
    // back as the single byte 0xFF. A call that begins otherwise gives an empty array, which
    // matches no expected address.
    return call.startsWith("1|") ? QByteArray::fromPercentEncoding(call.mid(2).toUtf8()) : QByteArray();
}

} // namespace

void PanelCommandsTest::renameRefusalsKeepBothFiles_data()
{
    QTest::addColumn<QString>("newName");
    // Only the middle of the message: the test puts "a.mp4 keeps its name: " before it and a full
    // stop after it.
    QTest::addColumn<QString>("reason");
    QTest::newRow("another file's name") << "b.mp4" << "a file with that name exists";
    QTest::newRow("empty") << "" << "a name cannot be empty";
    // The editor selects the name without its extension: typing nothing over it leaves this.
    QTest::newRow("extension alone, hidden") << ".mp4" << "a name starting with a dot would hide the file";
    QTest::newRow("hidden") << ".a.mp4" << "a name starting with a dot would hide the file";
    // This name starts with a dot as well, yet it has a reason of its own, so the check for . and
    // .. must come before the one for hidden names.
    QTest::newRow("dot dot") << ".." << "a name cannot be . or ..";
    QTest::newRow("into a folder") << "sub/a.mp4" << "a name cannot contain /";
    // Starts with a dot and contains a slash: the slash is the reason given, so that check has to
    // win over the one for hidden names.
    QTest::newRow("out of the folder") << "../a.mp4" << "a name cannot contain /";
    // 256 one-byte letters, one more than the limit allows.
    QTest::newRow("too long") << QString(256, QLatin1Char('n')) << "a name cannot be longer than 255 bytes";
}

void PanelCommandsTest::renameRefusalsKeepBothFiles()
{
    QFETCH(QString, newName);
    QFETCH(QString, reason);
    RecordedBoxes boxes;
    LoadedFolder folder;
    // With this folder in place "sub/a.mp4" is a path the file could really be moved to, so only
    // the refusal keeps it where it is.
    std::filesystem::create_directory(folder.dir / "sub");
    WriteWholeFile(folder.dir / "a.mp4", "A");
    WriteWholeFile(folder.dir / "b.mp4", "B");
    QVERIFY(folder.Load({"a.mp4", "b.mp4"}));
    RenameThroughEditor(folder, 0, newName);
    const std::string expected = "Fail to Rename File!\n\na.mp4 keeps its name: " + reason.toStdString() + ".";
    // Compares the whole list of boxes, so a second message fails the test as much as a missing
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), std::vector<std::string>{expected}, 30000);
    QCOMPARE(folder.list().GetCellText(0, 0), QStringLiteral("a.mp4"));
    QCOMPARE(ReadOrMissing(folder.dir / "a.mp4"), std::string("A"));
    QCOMPARE(ReadOrMissing(folder.dir / "b.mp4"), std::string("B"));
    // The three entries are a.mp4, b.mp4 and sub; a copy or a leftover under a hidden name would
    // make four. The count does not go into sub, which is why that folder is checked by itself.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(folder.dir.path()), {}), 3);
    QVERIFY(std::filesystem::is_empty(folder.dir / "sub"));
}

void PanelCommandsTest::renameChangesTheFileOnDisk()
{
    RecordedBoxes boxes;
    LoadedFolder folder;
    WriteWholeFile(folder.dir / "a.mp4", "A");
    WriteWholeFile(folder.dir / "b.mp4", "B");
    QVERIFY(folder.Load({"a.mp4", "b.mp4"}));
    // The space and the asterisk must reach the disk as they are, neither cut off nor taken for a
    // pattern.
    RenameThroughEditor(folder, 0, QStringLiteral("c d*.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadOrMissing(folder.dir / "c d*.mp4"), std::string("A"), 30000);
    QVERIFY(!std::filesystem::exists(folder.dir / "a.mp4"));
    QCOMPARE(folder.list().GetCellText(0, 0), QStringLiteral("c d*.mp4"));
    QVERIFY(boxes.Texts().empty());
    // The record behind the row must change along with the cell, because this is the name the
    // panel hands on.
    const std::vector<ListedFile> files = folder.panel.Files(false);
    QCOMPARE(files.size(), size_t(2));
    QVERIFY(std::any_of(files.begin(), files.end(), [](const ListedFile& f) { return f.name == "c d*.mp4"; }));
}

// Files handed over by a later start are sorted in while the user types a new name: the
// edit stays with its file, on disk and in the list.
void PanelCommandsTest::renameFollowsItsRowThroughALoad()
{
    RecordedBoxes boxes;
    LoadedFolder folder;
    // Each file holds its own first letter in upper case, so c.mp4 holds "C" and can be recognised
    // under its new name.
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        WriteWholeFile(folder.dir / name, std::string(1, char(std::toupper(name[0]))));
    // a.mp4 is left out for now, which puts b.mp4 in row 0 and c.mp4 in row 1.
    QVERIFY(folder.Load({"b.mp4", "c.mp4"}));
    folder.list().ApplyRowStates(1, ROWSTATE_SELECTED);
    folder.panel.RenameSelected();
    QVERIFY(folder.list().IsCellEditorOpen());
    QLineEdit* editor = folder.list().GetCellEditor();
    editor->setText(QStringLiteral("d.mp4"));

    // a.mp4 sorts before both and pushes c.mp4 from row 1 to row 2 while its editor is open. An
    // edit remembered by row number would now rename b.mp4.
    folder.panel.AddFiles({QString::fromStdString(folder.dir / "a.mp4")});
    QVERIFY(WaitLoadEnd(folder.panel));
    QCOMPARE(folder.list().GetCellText(0, 0), QStringLiteral("a.mp4"));
    QVERIFY(folder.list().IsCellEditorOpen());
    // Return goes to the editor fetched before the load, so that same editor has to survive the
    // rows moving.
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_COMPARE_WITH_TIMEOUT(ReadOrMissing(folder.dir / "d.mp4"), std::string("C"), 30000);
    QCOMPARE(ReadOrMissing(folder.dir / "b.mp4"), std::string("B"));
    QCOMPARE(ReadOrMissing(folder.dir / "a.mp4"), std::string("A"));
    // The string serves as a table of first letters: rows 0, 1 and 2 must read a.mp4, b.mp4 and
    // d.mp4.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(folder.list().GetCellText(row, 0), QString("abd"[row]) + ".mp4");
    const std::vector<ListedFile> files = folder.panel.Files(false);
    // The folder ends in a slash, so folder and name joined make the full path; a record still
    // naming c.mp4 would point at nothing.
    for (const ListedFile& file : files)
        QVERIFY2(std::filesystem::exists(file.folder + file.name), file.name.c_str());
    QVERIFY(boxes.Texts().empty());
}

void PanelCommandsTest::openRefusesASpecialFile()
{
    RecordedBoxes boxes;
    StandInOpener opener;
    LoadedFolder folder;
    // Opening a FIFO for reading waits until somebody writes to it, so a panel that tried to read
    // this one would hang. By name it sorts before plain.mp4 and is row 0.
    QVERIFY(mkfifo((folder.dir / "pipe.mp4").c_str(), 0600) == 0);
    WriteWholeFile(folder.dir / "plain.mp4", "x");
    QVERIFY(folder.Load({"pipe.mp4", "plain.mp4"}));
    folder.list().ApplyRowStates(0, ROWSTATE_SELECTED);
    folder.panel.OpenSelected();
    // Compared without polling: the refusal must be shown before OpenSelected returns.
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Only regular files can be opened."});

    // Takes the selection off the FIFO, so that the next command is about plain.mp4 alone.
    folder.list().ApplyStatesToRows(ROWSTATE_ANY, ROWSTATE_UNSELECTED);
    folder.list().ApplyRowStates(1, ROWSTATE_SELECTED);
    folder.panel.OpenSelected();
    QTRY_COMPARE_WITH_TIMEOUT(opener.Calls().size(), 1, 30000);
    QCOMPARE(OpenedPath(opener.Calls().front()), QByteArray::fromStdString("file://" + folder.dir / "plain.mp4"));
    QCOMPARE(boxes.Texts().size(), size_t(1));
}

// When no player can be started for the file, or it may not be read, a message says so
// and the row stays.
void PanelCommandsTest::openSaysWhenNoProgramCanOpenTheFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no player") << 3 << "There is no application associated with the given file name extension.";
    QTest::newRow("the player failed") << 4 << "There is no application associated with the given file name extension.";
    QTest::newRow("not allowed to read") << 5 << "The file cannot be opened: reading it is not allowed.";
}

void PanelCommandsTest::openSaysWhenNoProgramCanOpenTheFile()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    RecordedBoxes boxes;
    StandInOpener opener(status);
    LoadedFolder folder;
    WriteWholeFile(folder.dir / "a.mp4", "A");
    QVERIFY(folder.Load({"a.mp4"}));
    folder.list().ApplyRowStates(0, ROWSTATE_SELECTED);
    folder.panel.OpenSelected();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), std::vector<std::string>{message.toStdString()}, 30000);
    // One call shows that the opener was really tried, and not tried again after it failed.
    QCOMPARE(opener.Calls().size(), 1);
    QCOMPARE(folder.list().GetItemCount(), 1);
}

void PanelCommandsTest::openOfAMissingFileOffersRemoval_data()
{
    QTest::addColumn<int>("answer");
    // QFETCH needs exactly the type of the column, hence the casts to int.
    QTest::newRow("Yes removes the row") << int(IDYES);
    QTest::newRow("No keeps it") << int(IDNO);
}

void PanelCommandsTest::openOfAMissingFileOffersRemoval()
{
    QFETCH(int, answer);
    RecordedBoxes boxes(answer);
    StandInOpener opener;
    LoadedFolder folder;
    // 1048576 bytes are 1 MB and 2097152 are 2 MB, so the totals read 3.00 MB, and 1.00 MB once
    // b.mp4 is gone. Neither file is media, so the duration stays at zero.
    WriteWholeFile(folder.dir / "a.mp4", std::string(1048576, 'a'));
    WriteWholeFile(folder.dir / "b.mp4", std::string(2097152, 'b'));
    QVERIFY(folder.Load({"a.mp4", "b.mp4"}));
    QCOMPARE(folder.panel.TotalsText(), QStringLiteral("2 file(s)   3.00 MB   00:00:00"));
    // Deleted behind the panel's back: the row is still listed, and the loss is noticed only when
    // the file is to be opened.
    std::filesystem::remove(folder.dir / "b.mp4");
    folder.list().ApplyRowStates(1, ROWSTATE_SELECTED);
    folder.panel.OpenSelected();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"File NOT Found!  Remove It from the List?"});
    // The question takes the place of the opener; a missing file must not be handed to it.
    QVERIFY(opener.Calls().isEmpty());
    const bool removed = answer == IDYES;
    QCOMPARE(folder.list().GetItemCount(), removed ? 1 : 2);
    // The totals have to follow the row: a Yes that removed the row but left its 2 MB in the sum
    // would fail here.
    QCOMPARE(folder.panel.TotalsText(),
             removed ? QStringLiteral("1 file(s)   1.00 MB   00:00:00") : QStringLiteral("2 file(s)   3.00 MB   00:00:00"));
}

void PanelCommandsTest::filesGivesFolderAndName()
{
    LoadedFolder folder;
    const std::string tone = MakeAacMp4(folder.dir / "tone.mp4", AacFixture{});
    QVERIFY(!tone.empty());
    WriteWholeFile(folder.dir / "bad.mp4", "x");
    QVERIFY(folder.Load({"tone.mp4", "bad.mp4"}));
    folder.list().ApplyRowStates(1, ROWSTATE_SELECTED); // tone.mp4, after bad.mp4 by name
    const std::vector<ListedFile> all = folder.panel.Files(false);
    QCOMPARE(all.size(), size_t(2));
    // The folder is given with its trailing slash, so callers can append the name directly.
    QCOMPARE(all[0].folder, folder.dir.path() + "/");
    QCOMPARE(all[0].name, std::string("bad.mp4"));
    QCOMPARE(all[0].entry.unreadable, 1);
    QCOMPARE(all[0].unreadableReason, std::string("not an MP4 file"));
    QCOMPARE(all[1].unreadableReason, std::string());
    const std::vector<ListedFile> selected = folder.panel.Files(true);
    QCOMPARE(selected.size(), size_t(1));
    QCOMPARE(selected[0].name, std::string("tone.mp4"));
    QCOMPARE(selected[0].entry.sampleRate, 44100u);
    // The last digits of the size depend on how large the fixture comes out, so only the two ends
    // of the text are compared: a size below 0.1 MB and a duration of two seconds.
    const QString selection = folder.panel.SelectionText();
    QVERIFY2(selection.startsWith(QStringLiteral("1 file(s) selected, 0.0")), qPrintable(selection));
    QVERIFY2(selection.endsWith(QStringLiteral(" MB   00:00:02")), qPrintable(selection));
}

// A file whose name is not UTF-8, found in a folder, is listed like any other: shown with
// replacement characters, probed, converted, opened and renamed through its exact bytes,
// its MP3 named after those bytes, and its outcome shown in its row.
void PanelCommandsTest::namesThatAreNotUtf8KeepTheirBytes()
{
    RecordedBoxes boxes;
    StandInOpener opener;
    LoadedFolder folder;
    // 0xFF never occurs in UTF-8, and 0xE9 opens a sequence that a space cannot continue, so each
    // of the two bytes is shown as one replacement character.
    const std::string name = "t\xff\xe9 x.mp4";
    const std::string tone = MakeAacMp4(folder.dir / "tone.mp4", AacFixture{});
    QVERIFY(!tone.empty());
    std::filesystem::rename(tone, folder.dir / name);
    // The folder is added instead of the file: turning this name into a QString with fromStdString
    // would already lose its bytes, so Load cannot be used here.
    folder.panel.AddFiles(ExpandFolders({QString::fromStdString(folder.dir.path())}));
    QVERIFY(WaitLoadEnd(folder.panel));
    QCOMPARE(folder.list().GetItemCount(), 1);
    QCOMPARE(folder.list().GetCellText(0, 0), QStringLiteral("t\uFFFD\uFFFD x.mp4"));
    QCOMPARE(folder.list().GetCellText(0, 2), QStringLiteral("MP4"));

    const std::vector<ListedFile> files = folder.panel.Files(false);
    QCOMPARE(files.size(), size_t(1));
    QCOMPARE(files[0].folder + files[0].name, folder.dir / name);
    QCOMPARE(files[0].entry.sampleRate, 44100u);
    // Only the extension changes; the two odd bytes go into the name of the MP3 as they are.
    QCOMPARE(DestinationFor("/out/", files[0].name), std::string("/out/t\xff\xe9 x.mp3"));
    // The row is found by the exact path, not by the text shown, in which different bytes can look
    // the same.
    folder.panel.ShowOutcome({folder.dir / name, FileStatus::Converted, ""});
    QCOMPARE(folder.list().GetCellText(0, kStatusColumn), QStringLiteral("Converted"));

    folder.list().ApplyRowStates(0, ROWSTATE_SELECTED);
    folder.panel.OpenSelected();
    QTRY_COMPARE_WITH_TIMEOUT(opener.Calls().size(), 1, 30000);
    QCOMPARE(OpenedPath(opener.Calls().front()), QByteArray::fromStdString("file://" + folder.dir / name));

    RenameThroughEditor(folder, 0, QStringLiteral("renamed.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(folder.dir / "renamed.mp4"), 30000);
    QVERIFY(!std::filesystem::exists(folder.dir / name));
    QCOMPARE(folder.panel.Files(false).at(0).name, std::string("renamed.mp4"));
    QVERIFY(boxes.Texts().empty());
}

// An outcome reaches the row that lists its file, whichever place a sort gave it: the
// Status cell says what became of the file, and its tooltip why.
void PanelCommandsTest::outcomeFillsTheStatusOfTheRowThatListsTheFile()
{
    LoadedFolder folder;
    WriteWholeFile(folder.dir / "a.mp4", "A");
    WriteWholeFile(folder.dir / "b.mp4", "B");
    QVERIFY(folder.Load({"a.mp4", "b.mp4"}));
    // The 0 after the column sorts descending, so b.mp4 moves to row 0 and a.mp4 to row 1, the
    // reverse of the order they were loaded in.
    folder.list().GetSortKeys() = {ColumnSortInfo{0, 0}};
    folder.list().SortRowRange(0, 1, true);
    QCOMPARE(folder.list().GetCellText(0, kNameColumn), QStringLiteral("b.mp4"));

    folder.panel.ShowOutcome({folder.dir / "a.mp4", FileStatus::Failed, "File Error: gone"});
    folder.panel.ShowOutcome({folder.dir / "b.mp4", FileStatus::Converted, ""});
    // c.mp4 has no row, so this outcome must leave the two listed files with the statuses they
    // just got.
    folder.panel.ShowOutcome({folder.dir / "c.mp4", FileStatus::Skipped, "not listed"});

    CReportCtrl& list = folder.list();
    QCOMPARE(list.GetCellText(1, kStatusColumn), QStringLiteral("Failed"));
    QCOMPARE(list.model()->index(1, kStatusColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("File Error: gone"));
    QCOMPARE(list.GetCellText(0, kStatusColumn), QStringLiteral("Converted"));
    // A converted file has no reason to give, and its tooltip stays empty.
    QCOMPARE(list.model()->index(0, kStatusColumn).data(Qt::ToolTipRole).toString(), QString());
    for (int column = 0; column < kStatusColumn; ++column)
        QVERIFY(list.GetCellText(1, column) != QStringLiteral("Skipped"));
}

// A book split per chapter gets one Status from all its chapters, in whatever order
// they end: the worst of them, with the reason of the first chapter that came to it; a
// new batch starts afresh.
void PanelCommandsTest::aSplitBookShowsTheWorstOfItsChapters_data()
{
    QTest::addColumn<QStringList>("chapters"); // "n:status[:reason]" in the order they end
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tip");
    QTest::newRow("all converted") << QStringList{"2:C", "1:C", "3:C"} << "Converted" << "";
    QTest::newRow("a failure among them") << QStringList{"1:C", "2:F:File Error: gone", "3:C"} << "Failed"
                                          << "b.m4b, chapter 2/3: File Error: gone";
    // A failure outranks a skip, so the chapter cancelled later changes neither the status nor the
    // reason.
    QTest::newRow("the failure first") << QStringList{"3:F:bad", "1:C", "2:S:cancelled"} << "Failed"
                                       << "b.m4b, chapter 3/3: bad";
    // Chapters 2 and 3 are equally bad. The first to arrive keeps its reason, so the tooltip names
    // chapter 2 and never shows "x".
    QTest::newRow("stopped before the rest") << QStringList{"1:C", "2:S:the batch stopped before this file", "3:S:x"}
                                             << "Skipped" << "b.m4b, chapter 2/3: the batch stopped before this file";
}

void PanelCommandsTest::aSplitBookShowsTheWorstOfItsChapters()
{
    QFETCH(QStringList, chapters);
    QFETCH(QString, status);
    QFETCH(QString, tip);
    LoadedFolder folder;
    WriteWholeFile(folder.dir / "a.mp4", "A");
    WriteWholeFile(folder.dir / "b.m4b", "B");
    QVERIFY(folder.Load({"a.mp4", "b.m4b"}));
    // The row is looked up by name; with two files listed, 1 - row is then the other one.
    const int row = folder.list().GetCellText(0, kNameColumn) == "b.m4b" ? 0 : 1;
    const std::map<QString, FileStatus> statuses = {
        {"C", FileStatus::Converted}, {"F", FileStatus::Failed}, {"S", FileStatus::Skipped}};
    // An earlier batch failed the whole book; this one starts afresh.
    folder.panel.ShowOutcome({folder.dir / "b.m4b", FileStatus::Failed, "old", 1, 3});
    // Without this call the old failure would outrank whatever follows, and the row where all
    // chapters convert would still end as Failed.
    folder.panel.BeginOutcomes(folder.panel.Files(false));
    for (const QString& chapter : chapters) {
        const QStringList parts = chapter.split(':');
        // A reason may hold colons itself: "2:F:File Error: gone" splits into four parts, and
        // joining those from the third on restores "File Error: gone". For "2:C" nothing is left
        // and the reason is empty.
        const QString reason = parts.mid(2).join(':');
        folder.panel.ShowOutcome(
            {folder.dir / "b.m4b", statuses.at(parts[1]), reason.toStdString(), parts[0].toUInt(), 3});
    }
    // An outcome for a whole file leaves out the chapter and the chapter count; it must not mix
    // with the book's.
    folder.panel.ShowOutcome({folder.dir / "a.mp4", FileStatus::Converted, ""});
    CReportCtrl& list = folder.list();
    QCOMPARE(list.GetCellText(row, kStatusColumn), status);
    QCOMPARE(list.model()->index(row, kStatusColumn).data(Qt::ToolTipRole).toString(), tip);
    QCOMPARE(list.GetCellText(1 - row, kStatusColumn), QStringLiteral("Converted"));
}

// A file that cannot be read says why from the moment it is listed. A batch clears the
// Status of the files it takes (an unreadable one goes back to saying why) and leaves
// the rest as the last batch left them.
void PanelCommandsTest::aBatchClearsTheStatusOfTheFilesItTakes()
{
    LoadedFolder folder;
    QVERIFY(!MakeAacMp4(folder.dir / "a.mp4", AacFixture{}).empty());
    QVERIFY(!MakeAacMp4(folder.dir / "b.mp4", AacFixture{}).empty());
    WriteWholeFile(folder.dir / "c.mp4", "C");
    QVERIFY(folder.Load({"a.mp4", "b.mp4", "c.mp4"}));
    CReportCtrl& list = folder.list();
    // Gives status and tooltip as one text, found by name so that the order of the rows does not
    // matter. Both empty read " / ", which differs from "not listed" for a file without a row.
    const auto status = [&](const char* name) {
        for (int row = 0; row < list.GetItemCount(); ++row) {
            if (list.GetCellText(row, kNameColumn) == QLatin1String(name))
                return list.GetCellText(row, kStatusColumn) + " / " +
                       list.model()->index(row, kStatusColumn).data(Qt::ToolTipRole).toString();
        }
        return QStringLiteral("not listed");
    };
    QCOMPARE(status("a.mp4"), QStringLiteral(" / "));
    QCOMPARE(status("c.mp4"), QStringLiteral("Unreadable / not an MP4 file"));

    folder.panel.ShowOutcome({folder.dir / "a.mp4", FileStatus::Converted, ""});
    folder.panel.ShowOutcome({folder.dir / "b.mp4", FileStatus::Failed, "File Error: gone"});
    // An outcome covers up "Unreadable" for as long as it stands, even when its reason is the
    // same.
    folder.panel.ShowOutcome({folder.dir / "c.mp4", FileStatus::Skipped, "not an MP4 file"});
    QCOMPARE(status("c.mp4"), QStringLiteral("Skipped / not an MP4 file"));
    // Every listed file but b.mp4, as if a batch had been started on a selection.
    std::vector<ListedFile> taken;
    for (const ListedFile& file : folder.panel.Files(false)) {
        if (file.name != "b.mp4")
            taken.push_back(file);
    }

    folder.panel.BeginOutcomes(taken);

    QCOMPARE(status("a.mp4"), QStringLiteral(" / "));
    // b.mp4 was not taken, so the result of the last batch is still there to be read.
    QCOMPARE(status("b.mp4"), QStringLiteral("Failed / File Error: gone"));
    QCOMPARE(status("c.mp4"), QStringLiteral("Unreadable / not an MP4 file"));
}

#include "panel_commands_test.moc"
