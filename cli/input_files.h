#pragma once
#include <string>
#include <vector>

// The files named on the command line, in order: a folder gives its .mp4, .m4a and .m4b
// files (any letter case), searched recursively and sorted by path; anything else is
// taken as a file whatever its name. Paths come back absolute.
std::vector<std::string> CollectInputFiles(const std::vector<std::string>& args);

// Splits an absolute path into its folder (ending with "/") and its name.
void SplitPath(const std::string& path, std::string& folder, std::string& name);
