#include "app/main_window_files.h"

#include "library/input_files.h"

#include <QFile>

std::vector<std::string> ExpandFolders(const QStringList& paths)
{
    std::vector<std::string> names;
    names.reserve(paths.size());
    for (const QString& path : paths)
        names.push_back(QFile::encodeName(path).toStdString());
    std::vector<std::string> files;
    for (InputFile& file : CollectInputFiles(names))
        files.push_back(std::move(file.path));
    return files;
}
