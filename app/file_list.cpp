/*
 * Owns the records of the listed files and keeps running totals of their size and length. Each
 * ListedFile lives on the heap, and the address of its entry is both the map key and the handle
 * callers hold, so it stays valid until Remove. The text functions turn the sums into the status
 * lines.
 */
#include "app/file_list.h"

#include "library/format_hms.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whole seconds, rounded as the Duration cells round them, so that one file's total
// reads as its cell does; a sum that drifted below zero by rounding reads as no time.
int WholeSeconds(double seconds)
{
    // Capped before rounding, since a value beyond int would not convert; 61.5 gives 62.
    return seconds <= 0.0 ? 0 : int(std::lround(std::min(seconds, double(std::numeric_limits<int>::max()))));
}

QString Hms(double seconds)
{
    return QString::fromStdString(FormatHms(WholeSeconds(seconds)));
}

} // namespace

void SetRowPath(FileRow& row, const std::string& path)
{
    // "/music/a.mp4" splits into "/music/" and "a.mp4". Without a slash, npos + 1 wraps to 0: the
    // folder is empty and the name is the whole path.
    const size_t slash = path.find_last_of('/');
    row.nativeFolder = path.substr(0, slash + 1);
    row.nativeName = path.substr(slash + 1);
    row.folder = QFile::decodeName(row.nativeFolder.c_str());
    row.name = QFile::decodeName(row.nativeName.c_str());
}

FileEntry* FileList::Add(ListedFile file)
{
    auto owned = std::make_unique<ListedFile>(std::move(file));
    FileEntry* raw = &owned->entry;
    m_totalSizeMB += raw->sizeMB;
    m_totalDurationSec += raw->durationSec;
    m_entries.emplace(raw, std::move(owned));
    return raw;
}

bool FileList::Remove(const FileEntry* entry)
{
    // The pointer is read only after it is found, so one already freed just returns false.
    auto it = m_entries.find(entry);
    if (it == m_entries.end())
        return false;
    // Read before erase, which frees the record entry points to.
    m_totalSizeMB -= entry->sizeMB;
    m_totalDurationSec -= entry->durationSec;
    m_entries.erase(it);
    // Sums that went up and down again keep rounding residue; an empty list has none.
    if (m_entries.empty()) {
        m_totalSizeMB = 0.0;
        m_totalDurationSec = 0.0;
    }
    return true;
}

bool FileList::Contains(const FileEntry* entry) const
{
    return m_entries.count(entry) != 0;
}

const ListedFile* FileList::Find(const FileEntry* entry) const
{
    auto it = m_entries.find(entry);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void FileList::Rename(const FileEntry* entry, std::string nativeName)
{
    // Only the name changes; the entry, and so the key, stays.
    auto it = m_entries.find(entry);
    if (it != m_entries.end())
        it->second->name = std::move(nativeName);
}

QString FileList::TotalsText() const
{
    if (m_entries.empty())
        return QStringLiteral("No file");
    return QStringLiteral("%1 file(s)   %2 MB   %3")
        .arg(Count())
        .arg(m_totalSizeMB, 0, 'f', 2)
        .arg(Hms(m_totalDurationSec));
}

QString FileList::SelectionText(const SelectionSummary& selection)
{
    if (selection.count <= 0)
        return QStringLiteral(" No file selected");
    return QStringLiteral("%1 file(s) selected, %2 MB   %3")
        .arg(selection.count)
        .arg(selection.sizeMB, 0, 'f', 2)
        .arg(Hms(selection.durationSec));
}
