#pragma once
#include <atomic>
#include <string>
#include <vector>

// One file named by the user, or a name that stands for none.
struct InputFile {
    std::string path; // absolute; the name as given when it could not be made absolute
    int error = 0;    // 0, or the errno value saying why the name could not be resolved
    // The folder holding the file relative to the FOLDER it was found in, ending with "/";
    // empty for a file named directly or lying in the FOLDER itself. Built from the path
    // as found, so it never holds "." or "..".
    std::string subfolder = {};
};

// The files named, in order: a folder gives its .mp4, .m4a and .m4b files (any letter
// case), searched recursively and sorted by path; anything else is taken as a file
// whatever its name. Names are exact: no character is a pattern. An empty name or a
// relative one while the working folder is gone comes back with its error. Never throws.
// A raised `stop` ends the search at once; what it found so far comes back.
std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& names,
                                         const std::atomic<bool>* stop = nullptr);

// The absolute form of a name without its "." parts; ".." is kept, since after a
// symbolic link it does not simply remove the part before it. Empty with `error` set when
// the name is empty or relative while the working folder cannot be read.
std::string AbsolutePath(const std::string& name, int& error);

// Splits an absolute path into its folder (ending with "/") and its name.
void SplitPath(const std::string& path, std::string& folder, std::string& name);
