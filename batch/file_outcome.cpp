/*
 * Names a file's status and words the log lines that close a batch. ReportLines gets the number of
 * unconverted files by subtracting the converted ones, found by Count, from all outcomes recorded,
 * then names each of them with its reason.
 */
#include "batch/file_outcome.h"

#include "batch/source_caption.h"
#include "engine/messages.h"
#include "platform/format_text.h"

#include <algorithm>

const char* FileStatusText(FileStatus status)
{
    switch (status) {
    case FileStatus::Converted: return "Converted";
    case FileStatus::Failed: return "Failed";
    case FileStatus::Skipped: return "Skipped";
    }
    return "";
}

size_t BatchOutcomes::Count(FileStatus status) const
{
    return static_cast<size_t>(std::count_if(m_outcomes.begin(), m_outcomes.end(),
                                             [status](const FileOutcome& o) { return o.status == status; }));
}

std::vector<std::pair<std::string, int>> BatchOutcomes::ReportLines(bool stopped) const
{
    // Counts recorded outcomes, so a file has to be added before this call to figure in either
    // number: three added with one converted gives 2 of 3. With none added, 0 of 0 are left and
    // the result is empty.
    const int left = static_cast<int>(m_outcomes.size() - Count(FileStatus::Converted));
    const int all = static_cast<int>(m_outcomes.size());
    std::vector<std::pair<std::string, int>> lines;
    if (left == 0)
        return lines;
    lines.emplace_back(stopped ? FormatText("The batch stopped: %d of %d files left unconverted.", left, all)
                               : FormatText("%d of %d files were not converted.", left, all),
                       LogWarning);
    // A pass for each status puts the failures before the skipped files and keeps the order of
    // arrival within each group.
    for (const FileStatus status : {FileStatus::Failed, FileStatus::Skipped}) {
        for (const FileOutcome& o : m_outcomes) {
            if (o.status == status)
                lines.emplace_back(FormatText("%s: %s (%s)", FileStatusText(status),
                                                          SourceCaption(o.source, o.chapter, o.chapters).c_str(),
                                                          o.reason.c_str()),
                                   status == FileStatus::Failed ? LogError : LogWarning);
        }
    }
    return lines;
}
