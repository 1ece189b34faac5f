/*
 * Checks how the file list's column layout and sort keys are written to the profile store and how
 * they are read back. The round trip saves a state, loads it and then compares the raw bytes. The
 * data-driven test goes the other way: it writes sound and damaged bytes directly, loads them and
 * expects either the stored values or the defaults. Both build their bytes with Records, and init
 * empties the store before each run so that no row sees another's values.
 */
#include "app/main_window_state.h"
#include "app_shell_tests.h"
#include "ui/profile_store.h"

#include <QTest>

namespace {

std::vector<uint8_t> Records(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        // Each value becomes four bytes, lowest first: 321 is 0x141 and gives 41 01 00 00. The
        // cast to unsigned keeps the shift well defined for negative values such as -5.
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(uint32_t(v) >> shift));
    }
    return out;
}

std::vector<uint8_t> TenColumns(int32_t shownOfLast = 1, int32_t widthOfLast = 64)
{
    // Ten pairs of shown flag and width, 80 bytes in all; the parameters replace the last pair to
    // make it unsound.
    return Records({1, 150, 1, 150, 1, 65, 1, 85, 1, 120, 0, 91, 1, 96, 1, 70, 1, 88, shownOfLast, widthOfLast});
}

QByteArray Bytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

} // namespace

void MainWindowStateTest::init()
{
    ClearStoredState();
}

void MainWindowStateTest::roundTripKeepsLayoutAndKeys()
{
    FileListState saved;
    saved.columns[5] = {false, 77};
    saved.columns[1].width = 321;
    saved.sortKeys = {{3, 0}, {0, 1}, {7, 1}};
    QVERIFY(SaveFileListState(saved));

    const FileListState loaded = LoadFileListState();

    QVERIFY(loaded.columnsStored);
    QVERIFY(loaded.columns == saved.columns);
    QCOMPARE(loaded.sortKeys.size(), saved.sortKeys.size());
    for (size_t i = 0; i < saved.sortKeys.size(); ++i) {
        QCOMPARE(loaded.sortKeys[i].column, saved.sortKeys[i].column);
        QCOMPARE(loaded.sortKeys[i].ascending, saved.sortKeys[i].ascending);
    }
    std::vector<uint8_t> raw;
    QVERIFY(GetProfileBinary("FileList", "Column", raw));
    // Ten columns of two four-byte values each.
    QCOMPARE(raw.size(), size_t(80));
    // Record 5: hidden, with its remembered width.
    QCOMPARE(Bytes(raw).mid(40, 8), Bytes(Records({0, 77})));
    QVERIFY(GetProfileBinary("FileList", "SortEx", raw));
    QCOMPARE(Bytes(raw), Bytes(Records({3, 0, 0, 1, 7, 1})));
}

void MainWindowStateTest::storedValuesAreChecked_data()
{
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<QByteArray>("sortEx");
    QTest::addColumn<bool>("columnsTaken");
    QTest::addColumn<QByteArray>("expectedKeys"); // encoded, as they should load

    const QByteArray good = Bytes(TenColumns());
    const QByteArray nameUp = Bytes(Records({0, 1}));
    // A null array means that the value is not written at all.
    QTest::newRow("nothing stored") << QByteArray() << QByteArray() << false << nameUp;
    QTest::newRow("sound values") << good << Bytes(Records({3, 0, 1, 1})) << true << Bytes(Records({3, 0, 1, 1}));
    QTest::newRow("nine column records, from before the Chapters column") << good.left(72) << QByteArray() << true << nameUp;
    QTest::newRow("eight column records, from before the Status column") << good.left(64) << QByteArray() << true << nameUp;
    QTest::newRow("seven column records") << good.left(56) << QByteArray() << false << nameUp;
    QTest::newRow("extra column record ignored") << good + Bytes(Records({1, 5})) << QByteArray() << true << nameUp;
    QTest::newRow("shown flag 2") << Bytes(TenColumns(2)) << QByteArray() << false << nameUp;
    QTest::newRow("negative width") << Bytes(TenColumns(1, -5)) << QByteArray() << false << nameUp;
    QTest::newRow("huge width") << Bytes(TenColumns(1, 1 << 30)) << QByteArray() << false << nameUp;
    QTest::newRow("key column 8, the Status column") << good << Bytes(Records({8, 0})) << true << Bytes(Records({8, 0}));
    QTest::newRow("key column 9, the Chapters column") << good << Bytes(Records({9, 0})) << true << Bytes(Records({9, 0}));
    QTest::newRow("key column 10") << good << Bytes(Records({10, 1})) << true << nameUp;
    // The first key is sound, yet one bad key drops the whole list, not just itself.
    QTest::newRow("key column -1") << good << Bytes(Records({2, 1, -1, 1})) << true << nameUp;
    QTest::newRow("same column twice") << good << Bytes(Records({4, 1, 4, 0})) << true << nameUp;
    QTest::newRow("seven keys") << good << Bytes(Records({0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1})) << true << nameUp;
    QTest::newRow("six keys") << good << Bytes(Records({5, 1, 1, 1, 2, 1, 3, 0, 4, 1, 0, 1})) << true
                              << Bytes(Records({5, 1, 1, 1, 2, 1, 3, 0, 4, 1, 0, 1}));
    QTest::newRow("no whole key") << good << Bytes(Records({3})) << true << nameUp;
    // Twelve bytes hold one whole key of eight and half of another; the half is cut off and column
    // 6 stays.
    QTest::newRow("trailing partial key ignored") << good << Bytes(Records({6, 0, 1})) << true << Bytes(Records({6, 0}));
    QTest::newRow("any non-zero ascending flag") << good << Bytes(Records({2, 5})) << true << Bytes(Records({2, 1}));
}

void MainWindowStateTest::storedValuesAreChecked()
{
    QFETCH(QByteArray, column);
    QFETCH(QByteArray, sortEx);
    QFETCH(bool, columnsTaken);
    QFETCH(QByteArray, expectedKeys);
    if (!column.isNull())
        QVERIFY(WriteProfileBinary("FileList", "Column", column.constData(), size_t(column.size())));
    if (!sortEx.isNull())
        QVERIFY(WriteProfileBinary("FileList", "SortEx", sortEx.constData(), size_t(sortEx.size())));

    const FileListState loaded = LoadFileListState();

    QCOMPARE(loaded.columnsStored, columnsTaken);
    // A store without the records of the later columns gives them their defaults: Status
    // shown, Chapters hidden.
    const QByteArray defaults = Bytes(Records({1, 88, 0, 70}));
    // The defaults cover records 8 and 9. With 72 bytes stored, mid(8) adds only the Chapters
    // record; with 64, mid(0) adds both. Of a longer value only the first 80 bytes count.
    if (columnsTaken)
        QVERIFY(Bytes(EncodeColumnLayout(loaded.columns)) == (column.size() < 80 ? column + defaults.mid(column.size() - 64) : column.left(80)));
    else
        QVERIFY(loaded.columns == DefaultColumnLayout());
    QCOMPARE(Bytes(EncodeSortKeys(loaded.sortKeys)), expectedKeys);
}
