#pragma once
#include <string>

// The first of "base (2).ext", "base (3).ext", ... at which no file or folder exists,
// where ext is the file name's last extension (with its dot), if it has one.
std::string MakeUniqueName(const std::string& path);
