/*
 * Tests renaming a file within its folder through RenameFileNoReplace, and the name check
 * IsPlainFileName beside it. Each test works in a fresh temporary folder and reads the files back,
 * so a refused rename must also leave the contents as they were.
 */
#include "filelist_tests.h"

#include "file_bytes.h"
#include "filelist_support.h"
#include "platform/rename_file.h"
#include "temp_dir.h"

#include <QTest>
#include <cerrno>

void RenameTest::refusesNamesOutsideTheFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("dot") << QByteArray(".");
    QTest::newRow("dot dot") << QByteArray("..");
    QTest::newRow("slash") << QByteArray("sub/b.mp4");
    QTest::newRow("up and out") << QByteArray("../b.mp4");
    // The length is given because the text would otherwise end at the nul, leaving the acceptable
    // name "b".
    QTest::newRow("nul") << QByteArray("b\0.mp4", 6);
    // One byte over the 255 that renamesInPlace expects to work.
    QTest::newRow("256 bytes") << QByteArray(256, 'n');
}

void RenameTest::refusesNamesOutsideTheFolder()
{
    QFETCH(QByteArray, name);
    TempDir dir;
    // With this folder present, "sub/b.mp4" could be reached, so its refusal comes from the name
    // and not from a missing folder.
    std::filesystem::create_directory(dir / "sub");
    WriteWholeFile(dir / "a.mp4", "A");
    const std::string newName(name.constData(), size_t(name.size()));
    QVERIFY(!IsPlainFileName(newName));
    QVERIFY(!RenameFileNoReplace(dir.path(), "a.mp4", newName));
    QCOMPARE(ReadOrMissing(dir / "a.mp4"), std::string("A"));
    // Just a.mp4 and sub.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

void RenameTest::neverReplacesAnExistingFile()
{
    TempDir dir;
    WriteWholeFile(dir / "a.mp4", "A");
    WriteWholeFile(dir / "b.mp4", "B");
    QVERIFY(!RenameFileNoReplace(dir.path(), "a.mp4", "b.mp4"));
    // Checked before the files are read, since those calls may change errno.
    QCOMPARE(errno, EEXIST);
    QCOMPARE(ReadOrMissing(dir / "a.mp4"), std::string("A"));
    QCOMPARE(ReadOrMissing(dir / "b.mp4"), std::string("B"));
}

void RenameTest::renamesInPlace()
{
    TempDir dir;
    WriteWholeFile(dir / "a.mp4", "A");
    const std::string longest(255, 'x');
    QVERIFY(IsPlainFileName(longest));
    QVERIFY(RenameFileNoReplace(dir.path(), "a.mp4", longest));
    QCOMPARE(ReadOrMissing(dir / longest), std::string("A"));
    QVERIFY(!std::filesystem::exists(dir / "a.mp4"));
    QVERIFY(!RenameFileNoReplace(dir.path(), "gone.mp4", "c.mp4"));
}
