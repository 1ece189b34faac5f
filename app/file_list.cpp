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

FileEntry* FileList::Add(const FileEntry& entry, std::string unreadableReason)
{
    auto owned = std::make_unique<FileEntry>(entry);
    FileEntry* raw = owned.get();
    m_entries.emplace(raw, std::move(owned));
    if (!unreadableReason.empty())
        m_unreadableReasons.emplace(raw, std::move(unreadableReason));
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
    m_unreadableReasons.erase(entry);
    m_entries.erase(it);
    // Sums that went up and down again keep rounding residue; an empty list has none.
    if (m_entries.empty()) {
        m_totalSizeMB = 0.0;
        m_totalDurationSec = 0.0;
    }
    return true;
}

std::string FileList::UnreadableReason(const FileEntry* entry) const
{
    const auto found = m_unreadableReasons.find(entry);
    return found == m_unreadableReasons.end() ? std::string() : found->second;
}

bool FileList::Contains(const FileEntry* entry) const
{
    return m_entries.count(entry) != 0;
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
