/*
 * Turns each QString path into the file system's form and hands the list, its order kept, to
 * CollectInputFiles.
 */
#include "app/main_window_files.h"

#include "app/file_commands.h"

std::vector<InputFile> ExpandFolders(const QStringList& paths)
{
    std::vector<std::string> names;
    names.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        names.push_back(NativePath(path));
    return CollectInputFiles(names);
}
