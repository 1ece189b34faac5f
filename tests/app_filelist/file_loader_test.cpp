/*
 * Tests how one path becomes a list row and how the loader hands rows over from its background
 * work. The ReadFileRow tests use real files, folders, a FIFO and a device, and check that what
 * cannot be read as MP4 still gets a row, while a missing path gets none. The FileLoader tests use
 * a GatedReader instead, whose gate or delay sets the pace, so that batches and the order of
 * signals can be checked without real media.
 */
#include "filelist_tests.h"

#include "app/file_loader.h"
#include "file_bytes.h"
#include "filelist_support.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the path on another thread so that a reader stuck in a FIFO fails the test
// instead of hanging it; a stuck reader is set free by opening the FIFO's other end.
bool ReadBounded(const std::string& path, FileRow& row)
{
    // The lambda holds path and row by reference, so this function must not return before the
    // reader has ended; both ways out wait for that.
    auto result = std::async(std::launch::async, [&] { return ReadFileRow(path, row); });
    if (result.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
        return result.get();
    // O_NONBLOCK makes the open fail at once when nobody is reading, where a plain open would hang
    // in its turn. If it succeeds, closing the end again gives the stuck reader an end of file.
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        close(writer);
    // The reader may still be writing to row, so row is touched only after it has ended.
    result.wait();
    row.type = QStringLiteral("<blocked>");
    return false;
}

} // namespace

void FileLoaderTest::specialFilesBecomeUnknownUnread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("fifo") << "fifo" << "inode/fifo";
    QTest::newRow("folder") << "folder" << "inode/directory";
    QTest::newRow("device") << "device" << "inode/chardevice";
}

void FileLoaderTest::specialFilesBecomeUnknownUnread()
{
    QFETCH(QString, kind);
    QFETCH(QString, mimeType);
    TempDir dir;
    // The FIFO and the folder carry an MP4 name, so the type "Unknown" cannot come from the
    // extension.
    std::string path = dir / "special.mp4";
    if (kind == "fifo")
        QVERIFY(mkfifo(path.c_str(), 0600) == 0);
    else if (kind == "folder")
        QVERIFY(std::filesystem::create_directory(path));
    else
        path = "/dev/null";
    FileRow row;
    // Such a path still gives a row; it is marked unreadable and has size 0 and no duration.
    QVERIFY(ReadBounded(path, row));
    QCOMPARE(row.type, QStringLiteral("Unknown"));
    QCOMPARE(row.entry.unreadable, 1);
    QCOMPARE(row.entry.sizeMB, 0.0);
    QVERIFY(row.duration.isEmpty());
    QCOMPARE(row.mimeType, mimeType);
    // Folder and name joined must give the path back, so the folder keeps its trailing slash.
    QCOMPARE(row.folder + row.name, QString::fromStdString(path));
}

void FileLoaderTest::probesARealFile()
{
    TempDir dir;
    const std::string path = MakeAacMp4(dir / "tone.mp4", AacFixture{});
    QVERIFY(!path.empty());
    FileRow row;
    QVERIFY(ReadFileRow(path, row));
    QCOMPARE(row.name, QStringLiteral("tone.mp4"));
    QCOMPARE(row.folder, QString::fromStdString(dir.path()) + "/");
    QCOMPARE(row.type, QStringLiteral("MP4"));
    QCOMPARE(row.entry.unreadable, 0);
    // The rate, channels and duration expected here are those of a default AacFixture and have to
    // change with it.
    QCOMPARE(row.entry.sampleRate, 44100u);
    QCOMPARE(row.entry.channels, 2u);
    QCOMPARE(row.duration, QStringLiteral("00:00:02"));
    QCOMPARE(row.entry.sizeMB, double(std::filesystem::file_size(path)) / 1048576.0);
    QVERIFY(!row.modified.isEmpty());
    QVERIFY(!row.mimeType.isEmpty());
}

void FileLoaderTest::takesWildcardCharactersLiterally()
{
    TempDir dir;
    // Each file has its own length, so the size tells which one was read. Taken as a pattern,
    // "a*.mp4" would also match the files of 4 and 8 bytes, and "[ab].mp4" would match "a.mp4"
    // with 8 instead of its own 6.
    WriteWholeFile(dir / "a*.mp4", "12");
    WriteWholeFile(dir / "ab.mp4", "1234");
    WriteWholeFile(dir / "[ab].mp4", "123456");
    WriteWholeFile(dir / "a.mp4", "12345678");
    WriteWholeFile(dir / "x.mp4", "1");
    const struct {
        const char* name;
        double bytes;
    } cases[] = {{"a*.mp4", 2}, {"[ab].mp4", 6}};
    for (const auto& c : cases) {
        FileRow row;
        QVERIFY(ReadFileRow(dir / c.name, row));
        QCOMPARE(row.name, QString::fromUtf8(c.name));
        QCOMPARE(row.entry.sizeMB, c.bytes / 1048576.0);
    }
    FileRow row;
    // As a pattern this would match "a.mp4" and "x.mp4", but no file has this very name, so there
    // must be no row.
    QVERIFY(!ReadFileRow(dir / "?.mp4", row));
}

void FileLoaderTest::typeIsTheUpperCaseExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("type");
    // Without a dot the whole name serves as the type.
    QTest::newRow("no extension") << "noext" << false << "NOEXT";
    QTest::newRow("two dots") << "two.dots.m4a" << false << "M4A";
    QTest::newRow("damaged") << "broken.mp4" << true << "Unknown";
}

void FileLoaderTest::typeIsTheUpperCaseExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, damaged);
    QFETCH(QString, type);
    TempDir dir;
    const std::string path = dir / name.toStdString();
    if (damaged) {
        WriteWholeFile(path, "not an MP4 file at all");
    } else {
        // A valid MP4 is copied to the name under test, so only the name differs between the
        // undamaged cases.
        const std::string source = MakeAacMp4(dir / "source.mp4", AacFixture{});
        QVERIFY(!source.empty());
        std::filesystem::copy_file(source, path);
    }
    FileRow row;
    QVERIFY(ReadFileRow(path, row));
    QCOMPARE(row.type, type);
    QCOMPARE(row.entry.unreadable, damaged ? 1 : 0);
}

void FileLoaderTest::missingPathGivesNoRow()
{
    TempDir dir;
    FileRow row;
    QVERIFY(!ReadFileRow(dir / "gone.mp4", row));
}

void FileLoaderTest::handsRowsOverInBatches()
{
    GatedReader gated;
    // Only path "0" may be read for now, which keeps the load running while the second Start is
    // tried below.
    gated.gate->store(1);
    FileLoader loader(gated.Reader());
    std::vector<size_t> batches;
    bool finishedBeforeRows = false;
    bool finished = false;
    // With this as the context, the lambdas run in the test's own thread, so batches and the flags
    // need no lock.
    connect(&loader, &FileLoader::RowsReady, this, [&](const std::vector<FileRow>& rows) {
        // Remembers whether any batch came in after Finished; the flag never goes back to false.
        finishedBeforeRows = finishedBeforeRows || finished;
        batches.push_back(rows.size());
    });
    QSignalSpy ends(&loader, &FileLoader::Finished);
    connect(&loader, &FileLoader::Finished, this, [&] { finished = true; });

    std::vector<InputFile> paths;
    for (const QString& path : NumberPaths(600))
        paths.push_back({path.toStdString()});
    QVERIFY(loader.Start(paths));
    QVERIFY(loader.IsRunning());
    // A second Start during a load must be refused and leave the first load undisturbed: exactly
    // one Finished and 600 rows are expected.
    QVERIFY(!loader.Start(paths));
    gated.gate->store(1 << 30);
    QVERIFY(ends.wait(60000));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0).toBool(), false);
    QVERIFY(ends.at(0).at(1).toString().isEmpty());
    QVERIFY(!finishedBeforeRows);
    size_t total = 0;
    for (size_t size : batches) {
        QVERIFY(size <= FileLoader::kBatchRows);
        total += size;
    }
    QCOMPARE(total, size_t(600));
    // At most 256 rows fit in a batch, so 600 need three or more, such as 256 + 256 + 88.
    QVERIFY(batches.size() >= 3);
    QVERIFY(!loader.IsRunning());
    // The loader can be used again after it has finished; the gate is still open, so this load
    // runs through.
    QVERIFY(loader.Start({{"0"}}));
    QVERIFY(loader.Wait(60000));
}

// A slow folder (30 ms a file) hands its rows over on the clock, long before a full batch
// of 256 has been read.
void FileLoaderTest::slowFilesAreShownBeforeABatchIsFull()
{
    GatedReader slow;
    slow.msPerFile = 30;
    FileLoader loader(slow.Reader());
    size_t firstBatch = 0;
    int readWhenShown = -1;
    connect(&loader, &FileLoader::RowsReady, this, [&](const std::vector<FileRow>& rows) {
        // Only the first batch counts, together with the number of files read by the time it
        // arrived.
        if (readWhenShown < 0) {
            readWhenShown = slow.read->load();
            firstBatch = rows.size();
        }
    });
    std::vector<InputFile> paths;
    // 300 paths are more than one batch. With fewer than 256, a loader that waits for a full batch
    // would still end on a short one and pass.
    for (const QString& path : NumberPaths(int(FileLoader::kBatchRows) + 44))
        paths.push_back({path.toStdString()});
    QVERIFY(loader.Start(paths));
    QTRY_VERIFY_WITH_TIMEOUT(readWhenShown >= 0, 60000);
    // The rest is of no interest, and reading all 300 files would take at least 9 seconds.
    loader.RequestStop();
    QVERIFY(loader.Wait(60000));
    QVERIFY2(readWhenShown < int(FileLoader::kBatchRows), qPrintable(QString::number(readWhenShown)));
    QVERIFY(firstBatch > 0 && firstBatch < FileLoader::kBatchRows);
}
