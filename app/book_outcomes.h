#pragma once
#include "batch/file_outcome.h"

#include <map>
#include <string>

// What a batch made of each book split per chapter, from the outcomes of its chapters as
// they come, in any order: the worst so far (Failed, then Skipped, then Converted), with
// the reason of the first chapter that came to it, named as the log names it.
class BookOutcomes {
public:
    // A new batch: what earlier batches made of the books no longer counts.
    void Clear() { m_books.clear(); }
    // Takes one chapter's outcome and returns the book's.
    const FileOutcome& Add(const FileOutcome& chapter);

private:
    std::map<std::string, FileOutcome> m_books;
};
