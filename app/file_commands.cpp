#include "app/file_commands.h"

#include "app/file_list_rows.h"
#include "app/properties_dialog.h"
#include "platform/rename_file.h"
#include "ui/report/report_ctrl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <vector>

namespace {

constexpr int kPropertiesTimeoutMs = 3000;

std::vector<const FileEntry*> SelectedEntries(const CReportCtrl& list, const FileList& files)
{
    std::vector<const FileEntry*> entries;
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

QString RowPath(const CReportCtrl& list, int row)
{
    return list.GetCellText(row, kPathColumn) + list.GetCellText(row, kNameColumn);
}

std::string NativePath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

OpenResult OpenListedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OpenResult::NotFound;
    if (!info.isFile())
        return OpenResult::NotRegular;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? OpenResult::Opened : OpenResult::NoApplication;
}

void ShowFileProperties(QWidget* parent, const QString& path, const FileEntry& entry)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QPointer<QWidget> owner(parent);
    if (!bus.isConnected()) {
        ShowPropertiesWindow(owner, path, entry);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kPropertiesTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, owner, path, entry] {
                         if (watcher->isError())
                             ShowPropertiesWindow(owner, path, entry);
                         watcher->deleteLater();
                     });
}

bool RenameListedFile(const QString& folder, const QString& oldName, const QString& newName)
{
    if (folder.isEmpty())
        return false;
    return RenameFileNoReplace(NativePath(folder), NativePath(oldName), NativePath(newName));
}

bool RemoveListedRow(CReportCtrl& list, FileList& files, const FileEntry* entry)
{
    const int row = FindRowOf(list, entry);
    if (row >= 0)
        list.RemoveRow(row, false);
    return files.Remove(entry) || row >= 0;
}

int RemoveSelectedRows(CReportCtrl& list, FileList& files)
{
    FileList::BulkChange guard(files);
    list.SetRedraw(false);
    int removed = 0;
    // From the last row up, so that the rows still to look at keep their indexes.
    for (int row = list.GetItemCount() - 1; row >= 0; --row) {
        if (!(list.QueryRowStates(row) & ROWSTATE_SELECTED))
            continue;
        const FileEntry* entry = RowEntry(list, files, row);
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
