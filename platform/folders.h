#pragma once
#include <string>

enum class FolderResult { Created, AlreadyExists, PathNotFound, Failed };

// Creates one folder; AlreadyExists also when a file holds the name (check IsFolder).
FolderResult CreateFolder(const std::string& path);

bool IsFolder(const std::string& path);
// True when a file or folder of that name exists.
bool PathExists(const std::string& path);

// Creates a folder and every missing parent, parents first. False when a component
// exists as a file, or a folder cannot be created, or the path is longer than a path
// buffer (4095 bytes).
bool CreateFolderTree(const std::string& path);
