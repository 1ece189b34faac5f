#pragma once
#include "batch/batch_builder.h"
#include "library/file_entry.h"

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One file as the loader finishes it: its record and the texts of its row.
struct FileRow {
    FileEntry entry;
    // The folder (ending with "/") and the name as the file system spells them, byte for
    // byte; name and folder below show them decoded, with a replacement character for
    // each byte that is not UTF-8.
    std::string nativeFolder;
    std::string nativeName;
    QString name;      // with its extension
    QString folder;    // ends with "/"
    QString type;      // the extension in upper case, or "Unknown"
    QString modified;  // local time, "yyyy/MM/dd HH:mm:ss"; empty when unknown
    QString duration;
    QString frequency;
    QString channel;
    QString mimeType;  // names the row's image, one per type
    QString iconName;
    QString genericIconName;
    std::string unreadableReason; // why the file cannot be converted; empty when it can
    std::string subfolder; // below the folder it was added with, ending with "/"; empty for a file added alone
    std::vector<reader::Chapter> chapters; // the book's chapters; empty for a file without any
};

// Sets the row's folder and name, native and shown, from the bytes of a path.
void SetRowPath(FileRow& row, const std::string& path);

// What the selected rows add up to.
struct SelectionSummary {
    int count = 0;
    double sizeMB = 0.0;
    double durationSec = 0.0;
};

// The file list without its widget: the records of the listed rows, the running totals
// and the guards of a load and of bulk changes. It belongs to the UI thread; the loader
// never sees it. A row's user data is the FileEntry held here, which is how a row is
// found again after a sort or a removal.
class FileList {
public:
    // Keeps the file of a new row and counts its record in the totals; the record
    // returned is the row's user data.
    FileEntry* Add(ListedFile file);
    // Takes the record out of the totals and frees it; false when it is not listed.
    bool Remove(const FileEntry* entry);
    bool Contains(const FileEntry* entry) const;
    // The file a record belongs to, its folder and name as the file system spells them;
    // null when the record is not listed.
    const ListedFile* Find(const FileEntry* entry) const;
    // The file of a listed record was renamed in its folder.
    void Rename(const FileEntry* entry, std::string nativeName);

    int Count() const { return int(m_entries.size()); }
    double TotalSizeMB() const { return m_totalSizeMB; }
    double TotalDurationSec() const { return m_totalDurationSec; }

    // Status pane 0: "%d file(s)   %.2f MB   hh:mm:ss", or "No file".
    QString TotalsText() const;
    // Status pane 1: "%d file(s) selected, %.2f MB   hh:mm:ss", or " No file selected" (with
    // its leading blank, as the pane starts). Both panes round seconds as the Duration cells do.
    static QString SelectionText(const SelectionSummary& selection);

    // A load runs from its start until its last row is in the list and sorted.
    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }

    // Bulk changes (Remove, Select all) hold this guard so that the list's per-row
    // notifications do not each recount the selection. It never touches a load.
    class BulkChange {
    public:
        explicit BulkChange(FileList& list) : m_list(list) { ++m_list.m_bulkDepth; }
        ~BulkChange() { --m_list.m_bulkDepth; }
        BulkChange(const BulkChange&) = delete;
        BulkChange& operator=(const BulkChange&) = delete;

    private:
        FileList& m_list;
    };
    bool InBulkChange() const { return m_bulkDepth > 0; }

private:
    std::unordered_map<const FileEntry*, std::unique_ptr<ListedFile>> m_entries;
    double m_totalSizeMB = 0.0;
    double m_totalDurationSec = 0.0;
    bool m_loading = false;
    int m_bulkDepth = 0;
};
