#include "filelist_tests.h"

#include "platform/rename_file.h"
#include "temp_dir.h"

#include <QTest>
#include <fstream>
#include <sstream>

namespace {

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string("<missing>");
}

} // namespace

void RenameTest::refusesNamesOutsideTheFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("dot") << QByteArray(".");
    QTest::newRow("dot dot") << QByteArray("..");
    QTest::newRow("slash") << QByteArray("sub/b.mp4");
    QTest::newRow("up and out") << QByteArray("../b.mp4");
    QTest::newRow("nul") << QByteArray("b\0.mp4", 6);
    QTest::newRow("256 bytes") << QByteArray(256, 'n');
}

void RenameTest::refusesNamesOutsideTheFolder()
{
    QFETCH(QByteArray, name);
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    Write(dir / "a.mp4", "A");
    const std::string newName(name.constData(), size_t(name.size()));
    QVERIFY(!IsPlainFileName(newName));
    QVERIFY(!RenameFileNoReplace(dir.path(), "a.mp4", newName));
    QCOMPARE(Read(dir / "a.mp4"), std::string("A"));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

void RenameTest::neverReplacesAnExistingFile()
{
    TempDir dir;
    Write(dir / "a.mp4", "A");
    Write(dir / "b.mp4", "B");
    QVERIFY(!RenameFileNoReplace(dir.path(), "a.mp4", "b.mp4"));
    QCOMPARE(Read(dir / "a.mp4"), std::string("A"));
    QCOMPARE(Read(dir / "b.mp4"), std::string("B"));
}

void RenameTest::renamesInPlace()
{
    TempDir dir;
    Write(dir / "a.mp4", "A");
    const std::string longest(255, 'x');
    QVERIFY(IsPlainFileName(longest));
    QVERIFY(RenameFileNoReplace(dir.path(), "a.mp4", longest));
    QCOMPARE(Read(dir / longest), std::string("A"));
    QVERIFY(!std::filesystem::exists(dir / "a.mp4"));
    QVERIFY(!RenameFileNoReplace(dir.path(), "gone.mp4", "c.mp4"));
}
