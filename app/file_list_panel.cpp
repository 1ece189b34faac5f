/*
 * Feeds the list widget with files read by a background loader and carries out the commands on its
 * rows. AddFiles starts a load or queues the files if one runs; the loader's batches collect in
 * m_pending, and a zero-interval timer moves them into the list a slice at a time. FinishLoad runs
 * once the loader is done and nothing is pending, and then starts the queued files. The records
 * live in m_files and rows point at them, so delayed calls look a record up again before use.
 */
#include "app/file_list_panel.h"

#include "app/busy_dialog.h"
#include "app/file_commands.h"
#include "platform/message_box.h"
#include "ui/report/report_ctrl.h"
#include "ui/window_message.h"

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// Rows appended in one go: a loader batch, and small enough that the window keeps
// answering input while a large load arrives.
constexpr size_t kAppendRows = FileLoader::kBatchRows;

const char* const kLoadingCaption = "Loading files, this may takes up to minutes, please wait...";
const char* const kLoadError = "An Error Occurred While Loading Files!";
const char* const kRenameError = "Fail to Rename File!";
const char* const kNotFoundQuestion = "File NOT Found!  Remove It from the List?";
const char* const kNoApplication = "There is no application associated with the given file name extension.";
const char* const kNotRegular = "Only regular files can be opened.";
// The Status of a file that no batch can convert, before a batch says "Skipped".
const char* const kUnreadableStatus = "Unreadable";
const char* const kDenied = "The file cannot be opened: reading it is not allowed.";

// "Fail to Rename File!", then which file kept its name and why.
std::string RenameRefusalText(const QString& oldName, const std::string& reason)
{
    return std::string(kRenameError) + "\n\n" + oldName.toStdString() + " keeps its name: " + reason + ".";
}

} // namespace

FileListPanel::FileListPanel(CReportCtrl* list, QWidget* window, QObject* parent)
    : FileListPanel(list, window, ReadFileRow, parent)
{
}

FileListPanel::FileListPanel(CReportCtrl* list, QWidget* window, FileReader reader, QObject* parent)
    : QObject(parent), m_list(list), m_window(window)
{
    m_loader = new FileLoader(std::move(reader), this);
    connect(m_loader, &FileLoader::RowsReady, this, &FileListPanel::OnRowsReady);
    connect(m_loader, &FileLoader::Finished, this,
            [this](bool, const QString& error) { OnLoaderFinished(error); });
    m_busy = new CBusyDialog(window);
    // With interval 0 the timer fires on the next turn of the event loop; it is single-shot, so
    // each slice has to start it again.
    m_appendTimer = new QTimer(this);
    m_appendTimer->setSingleShot(true);
    m_appendTimer->setInterval(0);
    connect(m_appendTimer, &QTimer::timeout, this, &FileListPanel::AppendPendingRows);

    m_list->SetSmallImageList(m_icons.Images());
    m_list->SetNotifyWindow(window);
    m_list->EnableCellEditing(true);
    if (window)
        window->installEventFilter(this);
    m_list->installEventFilter(this);
    ConnectSelection();
}

FileListPanel::~FileListPanel()
{
    // The rows point at records that die with this object.
    if (m_list) {
        // The image list belongs to m_icons, a member that dies here as well.
        m_list->SetSmallImageList(nullptr);
        const int count = m_list->GetItemCount();
        for (int row = 0; row < count; ++row)
            m_list->SetRowUserData(row, nullptr);
    }
    // The window may already have deleted its busy dialog; the pointer is then null and the delete
    // does nothing.
    delete m_busy.data();
}

CBusyDialog* FileListPanel::BusyDialog() const
{
    return m_busy;
}

void FileListPanel::ConnectSelection()
{
    if (m_selectionConnected || !m_list->selectionModel())
        return;
    m_selectionConnected = true;
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // One bulk command changes many rows; its caller emits the signal once at the end instead.
        if (!m_files.InBulkChange())
            emit SelectionChanged();
    });
}

void FileListPanel::ChooseAndAddFiles()
{
    // A new choice replaces the load that runs; the files it has read stay listed.
    StopLoading(kReplaceWaitMs);
    QFileDialog dialog(m_window, QStringLiteral("Add Files"), QString(),
                       QStringLiteral("MP4 audio (*.mp4 *.m4a *.m4b);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("mp4"));
    // exec runs an event loop in which this panel may be destroyed, so the pointer is checked
    // before members are used.
    const QPointer<FileListPanel> alive(this);
    // If the wait above ran out, the old load still runs and AddFiles queues the choice.
    if (dialog.exec() == QDialog::Accepted && alive)
        AddFiles(dialog.selectedFiles());
}

void FileListPanel::AddFiles(const QStringList& paths)
{
    std::vector<InputFile> files;
    files.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        files.push_back({NativePath(path)});
    AddFiles(std::move(files));
}

void FileListPanel::AddFiles(std::vector<InputFile> files)
{
    if (files.empty())
        return;
    if (IsLoading()) {
        // Files handed over or dropped during a load are read once it has ended.
        m_queued.insert(m_queued.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
        return;
    }
    // Nothing has changed yet, so a loader that refuses to start leaves no loading state behind.
    if (!m_loader->Start(std::move(files)))
        return;
    m_files.SetLoading(true);
    m_loaderDone = false;
    m_loadError.clear();
    if (m_window) {
        m_windowTitle = m_window->windowTitle();
        m_window->setWindowTitle(QString::fromLatin1(kLoadingCaption));
    }
    if (m_busy)
        m_busy->Begin([loader = m_loader] { return loader->CurrentPath(); }, [this] { RequestStop(); });
    emit LoadingChanged(true);
}

void FileListPanel::RequestStop()
{
    // A stop also drops the files still waiting, or FinishLoad would start them as the next load.
    m_queued.clear();
    m_loader->RequestStop();
}

void FileListPanel::OnRowsReady(const std::vector<FileRow>& rows)
{
    m_pending.insert(m_pending.end(), rows.begin(), rows.end());
    if (!m_appendTimer->isActive())
        m_appendTimer->start();
}

void FileListPanel::AppendPendingRows()
{
    // Without a list there is nowhere to put the rows; dropping them still lets the load finish
    // below.
    if (!m_list) {
        m_pending.clear();
    } else if (!m_pending.empty()) {
        // One bulk append per turn of the event loop, so input is handled in between.
        const size_t count = std::min(m_pending.size(), kAppendRows);
        std::vector<ReportRowData> rows;
        std::vector<FileEntry*> entries;
        const COLORREF unknownColor = UnknownTypeColor(m_list->palette());
        rows.reserve(count);
        entries.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const FileRow& row = m_pending.front();
            ListedFile file{row.nativeFolder, row.nativeName, row.entry, row.subfolder, row.unreadableReason, row.chapters};
            // The record must exist first, because its address goes into the row data as user
            // data.
            FileEntry* entry = m_files.Add(std::move(file));
            entries.push_back(entry);
            rows.push_back(FileRowData(row, entry, m_icons.ImageFor(row), unknownColor));
            m_pending.pop_front();
        }
        // The rows land together from index first: with first 10, entry 2 is row 12. A negative
        // result means none was added, so their records are taken out again and the totals stay
        // right.
        const int first = m_list->AppendRows(std::move(rows));
        for (size_t i = 0; i < entries.size(); ++i) {
            if (first < 0)
                m_files.Remove(entries[i]);
            else if (entries[i]->unreadable)
                ShowListedStatus(first + int(i), *m_files.Find(entries[i]));
        }
        emit TotalsChanged();
    }
    // Rows left over restart the timer. The load ends only when the loader has reported its end
    // and the last row is in; IsLoading keeps FinishLoad from running twice.
    if (!m_pending.empty())
        m_appendTimer->start();
    else if (m_loaderDone && m_files.IsLoading())
        FinishLoad();
}

void FileListPanel::OnLoaderFinished(const QString& error)
{
    m_loaderDone = true;
    m_loadError = error;
    // A running timer will take in the remaining rows and finish the load itself; otherwise this
    // call goes on with it, and ends the load at once if nothing waits.
    if (!m_appendTimer->isActive())
        AppendPendingRows();
}

// Every way a load ends comes here: all its rows in, normally, cancelled or failed.
void FileListPanel::FinishLoad()
{
    // Cleared first, so that AddFiles below starts the queued files instead of queuing them again.
    m_files.SetLoading(false);
    if (m_busy)
        m_busy->End();
    // Restored before AddFiles, which would otherwise save the loading caption as the window's
    // title.
    if (m_window)
        m_window->setWindowTitle(m_windowTitle);
    if (m_list) {
        // New rows were appended without regard to order, so the whole list is sorted by its
        // current keys; without keys it keeps the order of arrival.
        const int count = m_list->GetItemCount();
        if (count > 0 && !m_list->GetSortKeys().empty())
            m_list->SortRowRange(0, count - 1, true);
    }
    emit TotalsChanged();
    emit SelectionChanged();
    emit LoadingChanged(false);
    // Copied because AddFiles clears m_loadError when it starts the next load.
    const QString error = m_loadError;
    // exchange leaves the queue empty before the call, so files added meanwhile begin a new one.
    // An empty queue makes AddFiles return at once.
    AddFiles(std::exchange(m_queued, {}));
    if (!error.isEmpty())
        ShowMessageBox(kLoadError, MB_OK | MB_ICONERROR);
}

void FileListPanel::BeginOutcomes(const std::vector<ListedFile>& files)
{
    m_books.Clear();
    if (!m_list)
        return;
    // The batch's files are matched by path, so a file listed in two rows has both reset.
    std::unordered_set<std::string> taken;
    for (const ListedFile& file : files)
        taken.insert(NativePathOf(file));
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const ListedFile* file = m_files.Find(RowEntry(*m_list, m_files, row));
        if (file && taken.count(NativePathOf(*file)))
            ShowListedStatus(row, *file);
    }
}

void FileListPanel::ShowListedStatus(int row, const ListedFile& file)
{
    const bool unreadable = file.entry.unreadable != 0;
    m_list->SetCellText(row, kStatusColumn, unreadable ? QString::fromLatin1(kUnreadableStatus) : QString());
    m_list->SetCellTip(row, kStatusColumn, unreadable ? QString::fromStdString(UnreadableReason(file)) : QString());
}

void FileListPanel::ShowOutcome(const FileOutcome& chapterOrFile)
{
    if (!m_list)
        return;
    // A chapter's outcome is folded into its book, and the row shows the book's state so far:
    // Converted, Failed, Converted leaves Failed.
    const FileOutcome& outcome = chapterOrFile.chapters > 0 ? m_books.Add(chapterOrFile) : chapterOrFile;
    const QString status = QString::fromLatin1(FileStatusText(outcome.status));
    const QString reason = QString::fromStdString(outcome.reason);
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const ListedFile* file = m_files.Find(RowEntry(*m_list, m_files, row));
        if (!file || NativePathOf(*file) != outcome.source)
            continue;
        // No break follows, because the same path may be listed in several rows.
        m_list->SetCellText(row, kStatusColumn, status);
        m_list->SetCellTip(row, kStatusColumn, reason);
    }
}

bool FileListPanel::IsLoading() const
{
    return m_files.IsLoading();
}

bool FileListPanel::StopLoading(uint32_t waitMs)
{
    if (!IsLoading())
        return true;
    RequestStop();
    // False when the thread has not ended in time; the stop stays requested and the load ends
    // later through the loader's signals.
    if (!m_loader->Wait(waitMs))
        return false;
    // The thread has ended and handed over its last rows: take them in now.
    m_appendTimer->stop();
    // Loops without returning to the event loop, as the caller expects the load to be over.
    while (!m_pending.empty())
        AppendPendingRows();
    // Still loading when the loader's Finished signal has not been handled yet, for then
    // AppendPendingRows leaves the end to this call.
    if (m_files.IsLoading())
        FinishLoad();
    return true;
}

QString FileListPanel::TotalsText() const
{
    return m_files.TotalsText();
}

QString FileListPanel::SelectionText() const
{
    if (!m_list)
        return FileList::SelectionText({});
    return FileList::SelectionText(SummariseSelection(*m_list, m_files));
}

std::vector<ListedFile> FileListPanel::Files(bool selectedOnly) const
{
    std::vector<ListedFile> files;
    if (!m_list)
        return files;
    const int count = m_list->GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (selectedOnly && !(m_list->QueryRowStates(row) & ROWSTATE_SELECTED))
            continue;
        if (const ListedFile* file = m_files.Find(RowEntry(*m_list, m_files, row)))
            files.push_back(*file);
    }
    return files;
}

void FileListPanel::OpenSelected()
{
    const FileEntry* entry = SelectedEntry();
    if (!entry)
        return;
    // Only the pointer is captured: the answer may come after the row has gone, and ShowOpenResult
    // compares it against m_files without following it.
    OpenListedFile(NativePathOf(*m_files.Find(entry)), this,
                   [this, entry](OpenResult result) { ShowOpenResult(entry, result); });
}

void FileListPanel::ShowOpenResult(const FileEntry* entry, OpenResult result)
{
    switch (result) {
    case OpenResult::Opened:
        break;
    case OpenResult::NotFound:
        // The row may have gone while the opener looked; the answer waits in a modal
        // loop, so RemoveEntry looks the record up again afterwards.
        if (m_files.Contains(entry) && ShowMessageBox(kNotFoundQuestion, MB_YESNO | MB_ICONWARNING) == IDYES)
            RemoveEntry(entry);
        break;
    case OpenResult::NotRegular:
        ShowMessageBox(kNotRegular, MB_OK | MB_ICONWARNING);
        break;
    case OpenResult::Denied:
        ShowMessageBox(kDenied, MB_OK | MB_ICONWARNING);
        break;
    case OpenResult::NoApplication:
        ShowMessageBox(kNoApplication, MB_OK | MB_ICONWARNING);
        break;
    }
}

void FileListPanel::RemoveEntry(const FileEntry* entry)
{
    if (!m_list || !m_files.Contains(entry))
        return;
    {
        // The scope ends before the signals, so their receivers no longer see a bulk change.
        FileList::BulkChange guard(m_files);
        RemoveListedRow(*m_list, m_files, entry);
        m_list->RefreshRowColors(false);
    }
    emit TotalsChanged();
    emit SelectionChanged();
}

void FileListPanel::ShowPropertiesOfSelected()
{
    if (const FileEntry* entry = SelectedEntry())
        ShowFileProperties(m_window, *m_files.Find(entry));
}

const FileEntry* FileListPanel::SelectedEntry() const
{
    const int row = m_list ? FirstSelectedRow(*m_list) : -1;
    return row >= 0 ? RowEntry(*m_list, m_files, row) : nullptr;
}

void FileListPanel::RenameSelected()
{
    const int row = m_list ? FirstSelectedRow(*m_list) : -1;
    if (row < 0 || !RowEntry(*m_list, m_files, row))
        return;
    if (!m_list->IsEditableColumn(kNameColumn)) {
        m_list->EnableCellEditing(true);
        m_list->AddEditableColumn(kNameColumn);
    }
    m_list->OpenCellEditor(row, kNameColumn);
}

void FileListPanel::RemoveSelected()
{
    if (!m_list)
        return;
    RemoveSelectedRows(*m_list, m_files);
    emit TotalsChanged();
    emit SelectionChanged();
}

void FileListPanel::SelectAll()
{
    if (!m_list)
        return;
    SelectAllRows(*m_list, m_files);
    emit SelectionChanged();
}

// The list reports a changed cell to the main window; the rename of a Name cell is ours.
// A new palette of the list gets the "Unknown" cells a red that reads on it.
bool FileListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false so that the list still handles its new palette itself.
    if (watched == m_list && event->type() == QEvent::PaletteChange) {
        RecolourUnknownTypes();
        return false;
    }
    if (watched != m_window || event->type() != WindowMessageEvent::EventType())
        return false;
    Message& msg = static_cast<WindowMessageEvent*>(event)->message();
    if (msg.id != WM_LIST_CELLEDITED)
        return false;
    // any_cast on a pointer gives null for another type, so a message with other contents is
    // passed on instead of throwing.
    const auto* list = std::any_cast<CReportCtrl*>(&msg.lParam);
    const auto* cell = std::any_cast<const ListCell*>(&msg.wParam);
    if (!list || *list != m_list || !cell || !*cell)
        return false;
    OnCellEdited((*cell)->row, (*cell)->column);
    // True ends the event here, so the window does not get it.
    return true;
}

void FileListPanel::RecolourUnknownTypes()
{
    const COLORREF color = UnknownTypeColor(m_list->palette());
    const int count = m_list->GetItemCount();
    for (int row = 0; row < count; ++row) {
        const FileEntry* entry = RowEntry(*m_list, m_files, row);
        if (entry && entry->unreadable)
            m_list->SetCellTextColor(row, kTypeColumn, color, false);
    }
}

void FileListPanel::OnCellEdited(int row, int column)
{
    if (column != kNameColumn)
        return;
    FileEntry* entry = RowEntry(*m_list, m_files, row);
    if (!entry)
        return;
    // Both texts are read now, while row still names the edited cell; a sort before the timer
    // fires could move it.
    const QString oldName = m_list->GetEditOriginalText();
    const QString newName = m_list->GetCellText(row, kNameColumn);
    // Out of the list's editor call: the rename may show a modal message.
    QTimer::singleShot(0, this, [this, entry, oldName, newName] { RenameRow(entry, oldName, newName); });
}

void FileListPanel::RenameRow(FileEntry* entry, const QString& oldName, const QString& newName)
{
    // The record may have been removed since the timer was set, in which case nothing is renamed.
    const ListedFile* file = m_list ? m_files.Find(entry) : nullptr;
    if (!file || oldName == newName)
        return;
    std::string nativeName = NativePath(newName);
    // Uses the stored bytes of the old name rather than oldName, which may show replacement
    // characters.
    const std::string refusal = RenameListedFile(file->folder, file->name, nativeName);
    if (refusal.empty()) {
        m_files.Rename(entry, std::move(nativeName));
        return;
    }
    // The row is searched for again because it may have moved; the file kept its name, so the cell
    // shows it again.
    const int row = FindRowOf(*m_list, entry);
    if (row >= 0)
        m_list->SetCellText(row, kNameColumn, oldName);
    ShowMessageBox(RenameRefusalText(oldName, refusal), MB_OK);
}
