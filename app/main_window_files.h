#pragma once
#include <QStringList>

// The files a start was given, in order: a folder gives its .mp4, .m4a and .m4b files (any
// letter case), searched recursively and sorted by path, as tonvera-cli takes them;
// anything else is kept as it stands, for the file list to show or refuse.
QStringList ExpandFolders(const QStringList& paths);
