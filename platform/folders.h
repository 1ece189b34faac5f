#pragma once
#include <string>

bool IsFolder(const std::string& path);
// True when a file or folder of that name exists.
bool PathExists(const std::string& path);

// Creates a folder and every missing parent, parents first. False when a component
// exists as a file (EEXIST), a folder cannot be created (the system's error), or the
// path is longer than a path buffer of 4095 bytes (ENAMETOOLONG); `error` then holds
// the reason, and 0 on success.
bool CreateFolderTree(const std::string& path, int* error = nullptr);
