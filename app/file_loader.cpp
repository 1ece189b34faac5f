/*
 * Reads files one after another on a worker thread and delivers finished rows in batches to the
 * loader object's thread. Start gives each load a fresh Shared block; RunLoad polls its stop flag
 * and sends rows through Post as queued calls, ending with the one that runs OnFinished. The
 * running flag changes only on the loader's own thread, so a load counts as running until that
 * last call is delivered. The worker co-owns the block, so the loader can be destroyed without
 * joining it.
 */
#include "app/file_loader.h"

#include "library/info_cells.h"
#include "platform/ticks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMetaObject>
#include <QMimeDatabase>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

// What the thread shares with the loader object. The receiver is cleared under the lock
// when the object goes, so an abandoned thread never posts to a deleted object.
struct FileLoader::Shared {
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    QObject* receiver = nullptr; // guarded by mutex
    QString currentPath;         // guarded by mutex

    // Runs call with the loader on its thread, unless the loader has gone.
    void Post(std::function<void(FileLoader*)> call)
    {
        // Held across the post: the destructor clears the receiver under the same lock, so the
        // object cannot vanish between the check and the post. The queued call itself runs later,
        // without this lock.
        std::lock_guard lock(mutex);
        if (!receiver)
            return;
        QObject* target = receiver;
        QMetaObject::invokeMethod(
            target, [target, call = std::move(call)] { call(static_cast<FileLoader*>(target)); },
            Qt::QueuedConnection);
    }
    void SetCurrent(const QString& path)
    {
        std::lock_guard lock(mutex);
        currentPath = path;
    }
};

namespace {

constexpr double kBytesPerMB = 1048576.0;

// Special files are named by their kind, without reading them.
const char* SpecialMimeType(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory: return "inode/directory";
    case fs::file_type::fifo: return "inode/fifo";
    case fs::file_type::character: return "inode/chardevice";
    case fs::file_type::block: return "inode/blockdevice";
    case fs::file_type::socket: return "inode/socket";
    default: return "application/octet-stream";
    }
}

QString TypeText(const QString& name)
{
    // Takes what follows the last dot: "a.tar.gz" gives "GZ", and "README", having no dot, stays
    // whole.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.mid(dot + 1)).toUpper();
}

void SetMime(FileRow& row, const QMimeType& mime)
{
    row.mimeType = mime.name();
    row.iconName = mime.iconName();
    row.genericIconName = mime.genericIconName();
}

QString ModifiedText(fs::file_time_type modified)
{
    // The file clock's epoch need not be the Unix one that Qt counts from, so the time is
    // converted first.
    const auto since = std::chrono::file_clock::to_sys(modified).time_since_epoch();
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    return local.isValid() ? local.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

void FillProbedCells(const std::string& path, FileRow& row)
{
    ProbeStatus status;
    const InfoCells cells = FillInfoCells(path, row.entry, nullptr, &status);
    // Replaces the extension text already in the type cell and leaves the audio cells empty.
    if (cells.unknown) {
        row.type = QString::fromLatin1(kUnknownTypeText);
        row.unreadableReason = ProbeFailureText(status);
        return;
    }
    row.duration = QString::fromStdString(cells.duration);
    row.frequency = QString::fromStdString(cells.frequency);
    row.channel = QString::fromStdString(cells.channel);
    row.chapters = cells.chapters;
}

} // namespace

bool ReadFileRow(const std::string& path, FileRow& row)
{
    std::error_code error;
    // Follows symbolic links, so a link to a folder counts as a folder and a dangling link gives
    // no row.
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return false;
    // Everything is read through the path's own bytes: a name that is not UTF-8 has no
    // QString that leads back to the file.
    SetRowPath(row, path);
    // A failure here only leaves the date cell empty; the row is kept.
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (!error)
        row.modified = ModifiedText(modified);

    QMimeDatabase mimes;
    if (status.type() != fs::file_type::regular) {
        // Returns before the probe, since opening a FIFO can block until a writer appears.
        row.entry.unreadable = 1;
        row.unreadableReason = "not a regular file";
        row.type = QString::fromLatin1(kUnknownTypeText);
        SetMime(row, mimes.mimeTypeForName(QString::fromLatin1(SpecialMimeType(status.type()))));
        return true;
    }
    const uintmax_t bytes = fs::file_size(path, error);
    row.entry.sizeMB = error ? 0.0 : double(bytes) / kBytesPerMB;
    row.type = TypeText(row.name);
    // By name first: the probe below reads the file anyway.
    SetMime(row, mimes.mimeTypeForFile(row.name, QMimeDatabase::MatchExtension));
    FillProbedCells(path, row);
    return true;
}

FileLoader::FileLoader(FileReader reader, QObject* parent)
    : QObject(parent), m_reader(std::move(reader))
{
}

FileLoader::~FileLoader()
{
    if (!m_shared)
        return;
    // Set before taking the lock, and the thread is not waited for: a file being read is finished,
    // then its rows go nowhere.
    m_shared->stop.store(true, std::memory_order_release);
    std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
}

bool FileLoader::Start(std::vector<InputFile> files)
{
    if (m_running)
        return false;
    if (m_shared) {
        std::lock_guard lock(m_shared->mutex);
        m_shared->receiver = nullptr;
    }
    auto shared = std::make_shared<Shared>();
    shared->receiver = this;
    m_shared = shared;
    m_running = true;
    // Captures the block, a copy of the reader and the moved list, never the loader, which may go
    // first.
    m_thread = Thread::Create([shared, reader = m_reader, files = std::move(files)] {
        RunLoad(*shared, reader, files);
    });
    m_thread->Resume();
    return true;
}

void FileLoader::RunLoad(Shared& shared, const FileReader& reader, const std::vector<InputFile>& files)
{
    std::vector<FileRow> batch;
    uint32_t batchStart = GetTickCount();
    auto handOver = [&] {
        if (batch.empty())
            return;
        // Shared ownership keeps the call copyable, as std::function requires, without copying the
        // rows.
        auto rows = std::make_shared<const std::vector<FileRow>>(std::move(batch));
        batch.clear();
        batchStart = GetTickCount();
        shared.Post([rows](FileLoader* loader) { emit loader->RowsReady(*rows); });
    };
    bool stopped = false;
    QString error;
    try {
        for (const InputFile& file : files) {
            // Breaking out still reaches the final hand-over, so rows read before the stop are
            // delivered.
            if (shared.stop.load(std::memory_order_acquire)) {
                stopped = true;
                break;
            }
            // Decoded for display only; the reader gets the original bytes.
            shared.SetCurrent(QFile::decodeName(file.path.c_str()));
            FileRow row;
            if (reader(file.path, row)) {
                row.subfolder = file.subfolder;
                batch.push_back(std::move(row));
            }
            // Unsigned subtraction survives the tick counter wrapping: from 0xFFFFFFF0 to 0x10 is
            // 32 ms. An empty batch does not restart the clock, so a row after a long gap goes out
            // at once.
            if (batch.size() >= kBatchRows || uint32_t(GetTickCount() - batchStart) >= kBatchMs)
                handOver();
        }
    } catch (const std::exception& e) {
        // An exception must not escape the thread function; it ends the load, and the rows
        // gathered so far still follow.
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    shared.SetCurrent(QString());
    try {
        handOver();
    } catch (...) {
        // Out of memory for the last batch: its rows are lost, the end still reported.
        if (error.isEmpty())
            error = QStringLiteral("out of memory");
    }
    shared.Post([stopped, error](FileLoader* loader) { loader->OnFinished(stopped, error); });
}

void FileLoader::OnFinished(bool stopped, const QString& error)
{
    // Cleared before the signal, so a handler of Finished can start the next load.
    m_running = false;
    emit Finished(stopped, error);
}

void FileLoader::RequestStop()
{
    if (m_shared)
        m_shared->stop.store(true, std::memory_order_release);
}

// Call on the loader's thread: RowsReady and Finished are emitted inside this call. On a timeout
// the load simply goes on.
bool FileLoader::Wait(uint32_t ms)
{
    if (!m_running)
        return true;
    if (!WaitForThread(m_thread, ms))
        return false;
    // The thread has posted everything it will; deliver it now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // False if a Finished handler has already started another load.
    return !m_running;
}

QString FileLoader::CurrentPath() const
{
    if (!m_shared)
        return QString();
    std::lock_guard lock(m_shared->mutex);
    return m_shared->currentPath;
}
