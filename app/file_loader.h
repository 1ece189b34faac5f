#pragma once
#include "app/file_list.h"
#include "library/input_files.h"
#include "platform/thread.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Reads one path into a finished row. The real one looks at the exact path only (no
// patterns): a folder, FIFO, device or socket becomes an "Unknown" row without being
// opened; a regular file is probed. A path that names nothing gives no row (false).
using FileReader = std::function<bool(const std::string& path, FileRow& row)>;
bool ReadFileRow(const std::string& path, FileRow& row);

// The loader thread. It reads the paths in order and hands finished rows to the UI
// thread in batches (every kBatchRows rows or kBatchMs milliseconds, whichever comes
// first), never waiting for the UI thread. Signals are emitted on the UI thread (the
// thread the loader object lives on).
class FileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr size_t kBatchRows = 256;
    static constexpr uint32_t kBatchMs = 100;

    explicit FileLoader(FileReader reader = ReadFileRow, QObject* parent = nullptr);
    // Asks a running thread to stop and lets it go: it owns what it still touches.
    ~FileLoader() override;

    // Starts a load of the files in order, each row keeping the file's subfolder; false
    // while one runs (until Finished has been emitted).
    bool Start(std::vector<InputFile> files);
    bool IsRunning() const { return m_running; }
    // Asks the thread to stop before its next file; a file being read is finished.
    void RequestStop();
    // Waits up to ms for the thread to end, then delivers what it handed over, so that
    // Finished has been emitted when this returns true.
    bool Wait(uint32_t ms);
    // The path being read now, for the busy dialog's caption; empty between files.
    QString CurrentPath() const;

signals:
    void RowsReady(const std::vector<FileRow>& rows);
    // The thread ended: after all its paths, after a stop request, or on an error
    // (message not empty). Every RowsReady of the load comes before it.
    void Finished(bool stopped, const QString& error);

private:
    struct Shared;
    static void RunLoad(Shared& shared, const FileReader& reader, const std::vector<InputFile>& files);
    void OnFinished(bool stopped, const QString& error);

    FileReader m_reader;
    std::shared_ptr<Shared> m_shared;
    ThreadHandle m_thread;
    bool m_running = false;
};
