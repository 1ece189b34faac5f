/*
 * Carries a task's output from a part file to its final name. CreateOutputFile comes first; once
 * the stream is written, the caller ends with either KeepOutputFile or DiscardOutputFile.
 * KeepOutputFile discards the part file itself on each of its failures, and both report the
 * outcome to the task through SettleOutput.
 */
#include "engine/output_file.h"

#include "engine/conversion_task.h"
#include "engine/messages.h"
#include "platform/format_text.h"
#include "platform/part_file.h"
#include "platform/system_error.h"

#include <cerrno>

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The slash is kept so that "/a.mp3" gives "/" and not an empty path; a bare "a.mp3" gives
    // ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

void ReportSweep(CConversionTask& task, const std::string& folder)
{
    const size_t removed = SweepStalePartFilesOnce(folder);
    if (removed == 1)
        task.Run().PostLog("Removed an unfinished file that an earlier run left in " + folder + ".", LogInfo);
    else if (removed > 1)
        task.Run().PostLog(FormatText("Removed %zu unfinished files that earlier runs left in %s.", removed, folder.c_str()), LogInfo);
}

// Renames the part file; false (the task failed) when that failed.
bool Rename(CConversionTask& task, PartFile& part)
{
    const std::string name = part.Commit(task.m_destination);
    if (name.empty()) {
        task.Fail("Error creating file " + task.m_destination, errno);
        return false;
    }
    if (name != task.m_destination) {
        task.Run().PostLog(FormatText("%s was taken meanwhile; the file is saved as %s.", task.m_destination.c_str(), name.c_str()),
                           LogWarning);
        // The task must follow the name really used, or later users of m_destination would point
        // at the other file.
        task.m_destination = name;
    }
    return true;
}

} // namespace

FILE* CreateOutputFile(CConversionTask& task, PartFile& part)
{
    ReportSweep(task, FolderOf(task.m_destination));
    FILE* file = part.Create(task.m_destination) ? part.OpenStream() : nullptr;
    if (!file) {
        // Saved before Remove, whose own system calls could replace the reason the creation
        // failed.
        const int error = errno;
        if (!part.Path().empty())
            part.Remove();
        task.Fail("Error creating file " + task.m_destination, error);
    }
    return file;
}

bool KeepOutputFile(CConversionTask& task, PartFile& part)
{
    // On the disk before it has a final name: a crash after the rename never leaves an
    // empty or short file under it.
    if (!part.Sync()) {
        task.Fail("Output file write error", errno);
        DiscardOutputFile(task, part);
        return false;
    }
    // Asked after the sync, which can take long, and before the rename, so a task given up in the
    // meantime never gets its final name.
    if (!task.BeginKeepingOutput()) {
        DiscardOutputFile(task, part);
        return false;
    }
    if (!Rename(task, part)) {
        DiscardOutputFile(task, part);
        return false;
    }
    task.SettleOutput(true);
    return true;
}

void DiscardOutputFile(CConversionTask& task, PartFile& part)
{
    const bool removed = part.Remove();
    // Taken at once, since settling and logging may change errno. It has a meaning only when the
    // removal failed.
    const int error = errno;
    // Comes before the early return, so that a cancelled task is settled as well.
    task.SettleOutput(false);
    // A cancelled or abandoned task is reported by the batch.
    if (!task.Failed())
        return;
    if (removed) {
        task.Run().PostLog("Removed the unfinished file " + part.Path() + ".", LogWarning);
        return;
    }
    task.Run().PostLog(FormatText("Could not remove the unfinished file %s: %s", part.Path().c_str(), SystemErrorText(error).c_str()),
                       LogError);
}
