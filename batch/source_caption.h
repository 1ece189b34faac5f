#pragma once
#include "batch/file_outcome.h"
#include "engine/conversion_task.h"

#include <cstdint>
#include <string>

// How the batch's texts name what a task converts, the same in the window, the log, the
// report and the terminal: the source, followed for one chapter of a book by which of
// the book's chapters it is ("book.m4b, chapter 3/12"). `count` 0 is the whole source.
std::string SourceCaption(const std::string& source, uint32_t number, uint32_t count);

// The caption of a task's source: its path, or (nameOnly) just its file name.
std::string SourceCaption(const CConversionTask& task, bool nameOnly = false);

// What became of a task's source (of its chapter, for one chapter of a book).
FileOutcome OutcomeOf(const CConversionTask& task, FileStatus status, std::string reason);
