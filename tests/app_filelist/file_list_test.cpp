/*
 * Checks the totals and the selection text of the file list, using entries that carry only a size
 * and a duration. Qt Test runs totalsText and selectionText once for each row that the function
 * with the same name and the ending _data sets up. The removal test follows the totals down to an
 * empty list.
 */
#include "filelist_tests.h"

#include "app/file_list.h"
#include "library/info_cells.h"

#include <QTest>
#include <vector>

namespace {

FileEntry Entry(double sizeMB, double durationSec)
{
    FileEntry entry;
    entry.sizeMB = sizeMB;
    entry.durationSec = durationSec;
    return entry;
}

} // namespace

void FileListTest::totalsText_data()
{
    QTest::addColumn<QList<double>>("durations");
    QTest::addColumn<double>("sizeEach");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QList<double>{} << 0.0 << "No file";
    // The sum is rounded, not its parts: 61.4 + 62.3 + 0.9 = 124.6 s gives 125 s, while rounding
    // each file first would give 61 + 62 + 1 = 124.
    QTest::newRow("three, rounded seconds") << QList<double>{61.4, 62.3, 0.9} << 1.5
                                            << "3 file(s)   4.50 MB   00:02:05";
    QTest::newRow("half a second") << QList<double>{0.5} << 0.01 << "1 file(s)   0.01 MB   00:00:01";
    QTest::newRow("under half a second") << QList<double>{0.49} << 0.01 << "1 file(s)   0.01 MB   00:00:00";
    // Hours run on past 24 instead of turning into days: 90061 s is 25 h, 1 min and 1 s.
    QTest::newRow("over a day") << QList<double>{90061.0} << 0.004 << "1 file(s)   0.00 MB   25:01:01";
}

void FileListTest::totalsText()
{
    QFETCH(QList<double>, durations);
    QFETCH(double, sizeEach);
    QFETCH(QString, expected);
    FileList files;
    for (double seconds : durations)
        files.Add(ListedFile{{}, {}, Entry(sizeEach, seconds)});
    QCOMPARE(files.TotalsText(), expected);
    // One file's total reads as its Duration cell.
    if (durations.size() == 1 && !DurationText(durations.front()).empty())
        QVERIFY(files.TotalsText().endsWith(QString::fromStdString(DurationText(durations.front()))));
}

void FileListTest::removingEveryRowLeavesNoFile()
{
    FileList files;
    std::vector<FileEntry*> added;
    for (double size : {0.1, 0.2, 0.7})
        added.push_back(files.Add(ListedFile{{}, {}, Entry(size, size * 3)}));
    // An entry that was never added must be refused, as must one that has already been removed.
    FileEntry foreign;
    QVERIFY(!files.Remove(&foreign));
    QVERIFY(files.Remove(added[1]));
    QVERIFY(!files.Remove(added[1]));
    // What is left is 0.1 + 0.7 MB and 0.3 + 2.1 = 2.4 s, which rounds down to 2.
    QCOMPARE(files.TotalsText(), QStringLiteral("2 file(s)   0.80 MB   00:00:02"));
    QVERIFY(files.Remove(added[0]));
    QVERIFY(files.Remove(added[2]));
    QCOMPARE(files.TotalsText(), QStringLiteral("No file"));
    // Fractions such as 0.1 have no exact binary form, so plain subtraction could leave a tiny
    // rest; compared with 0.0, QCOMPARE accepts none.
    QCOMPARE(files.TotalSizeMB(), 0.0);
    QCOMPARE(files.TotalDurationSec(), 0.0);
}

void FileListTest::selectionText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("sizeMB");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << 0.0 << 0.0 << " No file selected";
    // 3725.9 s rounds up to 3726 s, which is 1 h, 2 min and 6 s.
    QTest::newRow("two") << 2 << 3.456 << 3725.9 << "2 file(s) selected, 3.46 MB   01:02:06";
    QTest::newRow("half a second") << 1 << 0.01 << 0.5 << "1 file(s) selected, 0.01 MB   00:00:01";
}

void FileListTest::selectionText()
{
    QFETCH(int, count);
    QFETCH(double, sizeMB);
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(FileList::SelectionText({count, sizeMB, seconds}), expected);
}
