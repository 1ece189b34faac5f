/*
 * Folds chapter outcomes into one outcome per book, keyed by source path, where a worse status
 * replaces the stored one.
 */
#include "app/book_outcomes.h"

#include "batch/source_caption.h"

namespace {

int Severity(FileStatus status)
{
    switch (status) {
    case FileStatus::Converted: return 0;
    case FileStatus::Skipped: return 1;
    case FileStatus::Failed: return 2;
    }
    return 0;
}

} // namespace

const FileOutcome& BookOutcomes::Add(const FileOutcome& chapter)
{
    FileOutcome book{chapter.source, chapter.status, chapter.reason};
    // The reason names the chapter as the log does.
    if (!book.reason.empty()) {
        // Without a slash, npos + 1 is 0 and the name is the whole source.
        const std::string name = chapter.source.substr(chapter.source.find_last_of('/') + 1);
        book.reason = SourceCaption(name, chapter.chapter, chapter.chapters) + ": " + book.reason;
    }
    // A strict comparison keeps the earlier reason on a tie: of two Failed chapters, the first
    // stays.
    const auto [it, added] = m_books.try_emplace(chapter.source, book);
    if (!added && Severity(book.status) > Severity(it->second.status))
        it->second = std::move(book);
    return it->second;
}
