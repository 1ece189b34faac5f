#include "app/main_window_files.h"

#include <QDirIterator>
#include <QFileInfo>

QStringList ExpandFolders(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        QStringList found;
        // Name filters match in any letter case unless told otherwise.
        QDirIterator it(path, {"*.mp4", "*.m4a", "*.m4b"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        files << found;
    }
    return files;
}
