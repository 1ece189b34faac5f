#include "app/file_list.h"

#include "library/format_hms.h"

namespace {

// Whole seconds, truncated; the unsigned cast keeps a sum that drifted below zero by
// rounding from giving a negative time.
int WholeSeconds(double seconds)
{
    return seconds <= 0.0 ? 0 : int(static_cast<unsigned>(seconds));
}

QString Hms(double seconds)
{
    return QString::fromStdString(FormatHms(WholeSeconds(seconds)));
}

} // namespace

FileEntry* FileList::Add(const FileEntry& entry, const std::string& subfolder)
{
    auto owned = std::make_unique<FileEntry>(entry);
    FileEntry* raw = owned.get();
    m_entries.emplace(raw, Record{std::move(owned), subfolder});
    m_totalSizeMB += entry.sizeMB;
    m_totalDurationSec += entry.durationSec;
    return raw;
}

bool FileList::Remove(const FileEntry* entry)
{
    auto it = m_entries.find(entry);
    if (it == m_entries.end())
        return false;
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

std::string FileList::Subfolder(const FileEntry* entry) const
{
    const auto it = m_entries.find(entry);
    return it == m_entries.end() ? std::string() : it->second.subfolder;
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
        return QStringLiteral("No file selected");
    return QStringLiteral("%1 file(s) selected, %2 MB   %3")
        .arg(selection.count)
        .arg(selection.sizeMB, 0, 'f', 2)
        .arg(Hms(selection.durationSec));
}
