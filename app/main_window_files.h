#pragma once
#include "library/input_files.h"

#include <QStringList>
#include <vector>

// The files a start, a drop or a folder command was given, in order: a folder gives its
// .mp4, .m4a and .m4b files (any letter case), searched recursively and sorted by path,
// each with its place below that folder, as tonvera-cli takes them; anything else is kept
// as it stands, for the file list to show or refuse. The paths are the file system's
// bytes, so a file whose name is not UTF-8 is found and listed too.
std::vector<InputFile> ExpandFolders(const QStringList& paths);
