#include "engine/output_file.h"

#include "engine/conversion_task.h"
#include "engine/messages.h"
#include "platform/format_text.h"
#include "platform/part_file.h"
#include "platform/system_error.h"

#include <cerrno>
#include <unistd.h>

FILE* CreateOutputFile(CConversionTask& task, std::string& partPath)
{
    const int fd = CreatePartFile(task.m_destination, partPath);
    FILE* file = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!file) {
        if (fd >= 0) {
            close(fd);
            RemovePartFile(partPath);
        }
        task.Fail("Error creating file " + task.m_destination);
    }
    return file;
}

bool KeepOutputFile(CConversionTask& task, const std::string& partPath)
{
    const std::string name = CommitPartFile(partPath, task.m_destination);
    if (name.empty()) {
        const int error = errno;
        task.Fail("Error creating file " + task.m_destination);
        task.Run().PostLog(SystemErrorText(error), LogError);
        DiscardOutputFile(task, partPath);
        return false;
    }
    if (name != task.m_destination) {
        task.Run().PostLog(FormatText("%s was taken meanwhile; the file is saved as %s.", task.m_destination.c_str(), name.c_str()),
                           LogWarning);
        task.m_destination = name;
    }
    return true;
}

void DiscardOutputFile(CConversionTask& task, const std::string& partPath)
{
    if (RemovePartFile(partPath)) {
        task.Run().PostLog("Removed the unfinished file " + partPath + ".", LogWarning);
        return;
    }
    const std::string reason = SystemErrorText(errno);
    task.Run().PostLog(FormatText("Could not remove the unfinished file %s: %s", partPath.c_str(), reason.c_str()), LogError);
}
