/*
 * Carries out the commands on rows of the file list: open, show properties, rename, remove, select
 * and sum up. A row is tied to its FileList record by its user data pointer, and RowEntry checks
 * that pointer against the list before the record is read. Files are reached by their native
 * bytes. Opening a file and asking the file manager for properties are answered later through
 * callbacks; the other commands finish before they return.
 */
#include "app/file_commands.h"

#include "app/file_list_rows.h"
#include "app/properties_dialog.h"
#include "platform/rename_file.h"
#include "platform/system_error.h"
#include "ui/desktop_opener.h"
#include "ui/report/report_ctrl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

// A call unanswered for this long finishes as an error, which is what brings up our own window.
constexpr int kPropertiesTimeoutMs = 3000;

// The file's URL from its bytes, each byte outside the URL's plain characters escaped:
// a name that is not UTF-8 keeps its bytes, where QUrl::fromLocalFile would not.
QUrl FileUrl(const std::string& path)
{
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// Counted in bytes, not characters: 128 letters that take two UTF-8 bytes each make 256 and are
// refused.
constexpr size_t kMaxNameBytes = 255;

// Why newName cannot be given to a listed file called oldName, or null.
const char* NameRefusal(const std::string& oldName, const std::string& newName)
{
    // Must come first, because front() below needs a name that is not empty.
    if (newName.empty())
        return "a name cannot be empty";
    if (newName.find('/') != std::string::npos)
        return "a name cannot contain /";
    // C path calls end at the first NUL and would see a shorter name.
    if (newName.find('\0') != std::string::npos)
        return "a name cannot contain a NUL character";
    if (newName == "." || newName == "..")
        return "a name cannot be . or ..";
    // A file manager, and the open dialog, would no longer show the file.
    if (newName.front() == '.' && (oldName.empty() || oldName.front() != '.'))
        return "a name starting with a dot would hide the file";
    if (newName.size() > kMaxNameBytes)
        return "a name cannot be longer than 255 bytes";
    return nullptr;
}

std::vector<const FileEntry*> SelectedEntries(const CReportCtrl& list, const FileList& files)
{
    std::vector<const FileEntry*> entries;
    // The search starts after the given row, so -1 begins at row 0 and each hit is the start of
    // the next search.
    for (int row = list.FindNextRowWith(ROWSTATE_SELECTED, -1); row >= 0;
         row = list.FindNextRowWith(ROWSTATE_SELECTED, row)) {
        if (const FileEntry* entry = RowEntry(list, files, row))
            entries.push_back(entry);
    }
    return entries;
}

} // namespace

int FirstSelectedRow(const CReportCtrl& list)
{
    return list.FindNextRowWith(ROWSTATE_SELECTED, -1);
}

FileEntry* RowEntry(const CReportCtrl& list, const FileList& files, int row)
{
    // The pointer is only compared, not followed, until Contains has found it, so a row whose
    // record is gone yields null.
    auto* entry = static_cast<FileEntry*>(list.GetRowUserData(row));
    return files.Contains(entry) ? entry : nullptr;
}

int FindRowOf(const CReportCtrl& list, const FileEntry* entry)
{
    const int count = list.GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (list.GetRowUserData(row) == entry)
            return row;
    }
    return -1;
}

std::string NativePath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

std::string NativePathOf(const ListedFile& file)
{
    return file.folder + file.name;
}

void OpenListedFile(const std::string& path, QObject* context, std::function<void(OpenResult)> done)
{
    std::error_code error;
    // Follows symbolic links, so a link to a regular file can be opened; the error_code overload
    // reports failure in the status instead of throwing.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        done(OpenResult::NotFound);
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        done(OpenResult::NotRegular);
        return;
    }
    OpenWithDesktop(FileUrl(path), context, [done = std::move(done)](DesktopOpen verdict) {
        switch (verdict) {
        case DesktopOpen::Opened: done(OpenResult::Opened); return;
        case DesktopOpen::NotFound: done(OpenResult::NotFound); return;
        case DesktopOpen::Denied: done(OpenResult::Denied); return;
        // Leaves the switch so that this verdict ends in the call below.
        case DesktopOpen::NoApplication: break;
        }
        done(OpenResult::NoApplication);
    });
}

void ShowFileProperties(QWidget* parent, const ListedFile& file)
{
    const std::string nativePath = NativePathOf(file);
    const QString path = QFile::decodeName(nativePath.c_str());
    // Only our own window knows a book's chapters, and why a file cannot be read.
    if (!file.chapters.empty() || file.entry.unreadable) {
        const QString reason = file.entry.unreadable ? QString::fromStdString(UnreadableReason(file)) : QString();
        ShowPropertiesWindow(parent, path, file.entry, file.chapters, reason);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{FileUrl(nativePath).toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The answer may arrive after the window or the listed file has gone: the pointer then turns
    // null, and the record is kept as a copy.
    QPointer<QWidget> owner(parent);
    const FileEntry entry = file.entry;
    if (!bus.isConnected()) {
        ShowPropertiesWindow(owner, path, entry, {});
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kPropertiesTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, owner, path, entry] {
                         if (watcher->isError())
                             ShowPropertiesWindow(owner, path, entry, {});
                         // The watcher is sending this very signal, so it is deleted once control
                         // is back in the event loop.
                         watcher->deleteLater();
                     });
}

std::string RenameListedFile(const std::string& folder, const std::string& oldName, const std::string& newName)
{
    if (const char* refusal = NameRefusal(oldName, newName))
        return refusal;
    if (folder.empty())
        return "the file's folder is not known";
    if (RenameFileNoReplace(folder, oldName, newName))
        return {};
    // errno is read straight after the failed rename, before another call can change it.
    switch (errno) {
    case EEXIST:
    case ENOTEMPTY:
        return "a file with that name exists";
    case ENOENT:
        return "the file is no longer there";
    default:
        return SystemErrorText(errno);
    }
}

bool RemoveListedRow(CReportCtrl& list, FileList& files, const FileEntry* entry)
{
    // The row goes before its record, so no row is left pointing at freed memory.
    const int row = FindRowOf(list, entry);
    if (row >= 0)
        list.RemoveRow(row, false);
    // Remove stands left of the || so that it runs even when a row was found.
    return files.Remove(entry) || row >= 0;
}

int RemoveSelectedRows(CReportCtrl& list, FileList& files)
{
    // Held until return, so the selection changes caused by the removals are not reported one by
    // one.
    FileList::BulkChange guard(files);
    list.SetRedraw(false);
    int removed = 0;
    // From the last row up, so that the rows still to look at keep their indexes.
    for (int row = list.GetItemCount() - 1; row >= 0; --row) {
        if (!(list.QueryRowStates(row) & ROWSTATE_SELECTED))
            continue;
        const FileEntry* entry = RowEntry(list, files, row);
        // A row without a record here stays, and is not counted.
        if (!entry)
            continue;
        list.RemoveRow(row, false);
        files.Remove(entry);
        ++removed;
    }
    list.RefreshRowColors(false);
    list.SetRedraw(true);
    return removed;
}

void SelectAllRows(CReportCtrl& list, FileList& files)
{
    FileList::BulkChange guard(files);
    list.ApplyStatesToRows(ROWSTATE_ANY, ROWSTATE_SELECTED);
}

SelectionSummary SummariseSelection(const CReportCtrl& list, const FileList& files)
{
    SelectionSummary summary;
    for (const FileEntry* entry : SelectedEntries(list, files)) {
        ++summary.count;
        summary.sizeMB += entry->sizeMB;
        summary.durationSec += entry->durationSec;
    }
    return summary;
}
