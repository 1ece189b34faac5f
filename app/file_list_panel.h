#pragma once
#include "app/book_outcomes.h"
#include "app/file_commands.h"
#include "app/file_list.h"
#include "app/file_list_rows.h"
#include "app/file_loader.h"
#include "batch/batch_builder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <vector>

class CBusyDialog;
class CReportCtrl;
class QTimer;
class QWidget;

// The file list of the main window: its rows and records, the loader, the busy window
// and the row commands. The list widget is created and its columns set up by the main
// window; everything here runs on the UI thread, and only the UI thread touches a row,
// a cell or a listed record.
class FileListPanel : public QObject {
    Q_OBJECT
public:
    // How long a new choice of files waits for the load it replaces to end; a load still
    // reading after that ends on its own, and the new files follow it.
    static constexpr uint32_t kReplaceWaitMs = 500;

    FileListPanel(CReportCtrl* list, QWidget* window, QObject* parent = nullptr);
    // With another reader of files in place of the real one (tests and benchmarks).
    FileListPanel(CReportCtrl* list, QWidget* window, FileReader reader, QObject* parent = nullptr);
    ~FileListPanel() override;

    // Stops a running load, then asks for files in the open-file dialog and adds them.
    void ChooseAndAddFiles();
    void AddFiles(const QStringList& paths); // files alone, as AddFiles below
    // Loader thread + busy dialog; during a load the files wait for it to end. Each row
    // keeps the file's subfolder, for the folder structure to be kept below the output
    // folder.
    void AddFiles(std::vector<InputFile> files);
    void OpenSelected();
    void ShowPropertiesOfSelected();
    void RenameSelected();                   // opens the in-place editor
    void RemoveSelected();
    void SelectAll();
    std::vector<ListedFile> Files(bool selectedOnly) const;
    // A batch of these files begins: the Status cells it fills start from its own
    // outcomes, and the rows of the files it takes show no status of an earlier batch.
    void BeginOutcomes(const std::vector<ListedFile>& files);
    // The Status cell of every row that lists the source, with the reason as its tooltip;
    // a book split per chapter shows what the batch made of the whole book so far.
    void ShowOutcome(const FileOutcome& outcome);
    bool IsLoading() const;
    // Stops the load and drops the paths waiting for it; bounded, false when the loader
    // did not end in time (it then ends on its own).
    bool StopLoading(uint32_t waitMs);
    QString TotalsText() const;              // status pane 0 text
    QString SelectionText() const;           // status pane 1 text

    const FileList& State() const { return m_files; }
    CBusyDialog* BusyDialog() const;

signals:
    void TotalsChanged();
    void LoadingChanged(bool loading);
    void SelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestStop();
    void OnRowsReady(const std::vector<FileRow>& rows);
    void AppendPendingRows();
    void OnLoaderFinished(const QString& error);
    void FinishLoad();
    void ConnectSelection();
    void RecolourUnknownTypes();
    // The Status a row has before any batch: empty, or for a file that cannot be read
    // "Unreadable" with the reason as its tooltip.
    void ShowListedStatus(int row, const ListedFile& file);
    void OnCellEdited(int row, int column);
    void RenameRow(FileEntry* entry, const QString& oldName, const QString& newName);
    // The record of the first selected row, or null.
    const FileEntry* SelectedEntry() const;
    void RemoveEntry(const FileEntry* entry);
    // What opening entry's file came to: nothing when a program opened it, else a message.
    void ShowOpenResult(const FileEntry* entry, OpenResult result);

    QPointer<CReportCtrl> m_list;
    QPointer<QWidget> m_window;
    FileList m_files;
    FileListIcons m_icons;
    FileLoader* m_loader = nullptr;
    QPointer<CBusyDialog> m_busy; // a child of the window, which may go first
    QTimer* m_appendTimer = nullptr;
    std::deque<FileRow> m_pending;
    std::vector<InputFile> m_queued; // files given during the load, read after it
    BookOutcomes m_books;
    bool m_loaderDone = true;
    QString m_loadError;
    QString m_windowTitle;
    bool m_selectionConnected = false;
};
