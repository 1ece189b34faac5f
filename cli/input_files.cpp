/*
 * Expands command-line arguments into one flat list of absolute paths, keeping argument order. A
 * folder goes through a recursive search filtered by extension; anything else is passed on without
 * a check that it exists. A file reached through two arguments is listed twice.
 */
#include "cli/input_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool HasMediaExtension(const fs::path& path)
{
    std::string ext = path.extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".mp4" || ext == ".m4a" || ext == ".m4b";
}

// Unreadable subfolders are passed over: they hold nothing we could convert.
std::vector<std::string> SearchFolder(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Separate from ec, so an entry whose type cannot be read is skipped without ending the
        // walk.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && HasMediaExtension(it->path()))
            found.push_back(it->path().string());
    }
    // Directory iteration has no specified order.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::vector<std::string> CollectInputFiles(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        const fs::path path = fs::absolute(arg).lexically_normal();
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            const std::vector<std::string> found = SearchFolder(path);
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(path.string());
        }
    }
    return files;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    // "/a/b.mp4" gives "/a/" and "b.mp4". Without a slash, npos + 1 wraps to 0: the folder is
    // empty and the name is the whole path.
    const size_t slash = path.find_last_of('/');
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
}
