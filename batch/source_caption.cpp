/*
 * Names a task's source in one form for captions and outcomes; a task without m_part counts as the
 * whole file.
 */
#include "batch/source_caption.h"

std::string SourceCaption(const std::string& source, uint32_t number, uint32_t count)
{
    if (count == 0)
        return source;
    return source + ", chapter " + std::to_string(number) + "/" + std::to_string(count);
}

std::string SourceCaption(const CConversionTask& task, bool nameOnly)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    const std::string source = nameOnly ? task.m_source.substr(task.m_source.find_last_of('/') + 1) : task.m_source;
    return task.m_part ? SourceCaption(source, task.m_part->number, task.m_part->count) : source;
}

FileOutcome OutcomeOf(const CConversionTask& task, FileStatus status, std::string reason)
{
    FileOutcome outcome{task.m_source, status, std::move(reason)};
    if (task.m_part) {
        outcome.chapter = task.m_part->number;
        outcome.chapters = task.m_part->count;
    }
    return outcome;
}
