#include "app/main_window_files.h"

#include "library/input_files.h"

QStringList ExpandFolders(const QStringList& paths)
{
    std::vector<std::string> names;
    names.reserve(paths.size());
    for (const QString& path : paths)
        names.push_back(path.toStdString());
    QStringList files;
    for (const InputFile& file : CollectInputFiles(names))
        files << QString::fromStdString(file.path);
    return files;
}
