/*
 * Turns the names a user gives into a flat list of files. CollectInputFiles makes each name
 * absolute, keeps what is not a folder, and replaces a folder by the media files SearchFolder
 * finds below it. Names are made absolute as text, so symbolic links in them are not resolved. The
 * stop flag is looked at before each name and each folder entry.
 */
#include "library/input_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool HasMediaExtension(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".mp4" || ext == ".m4a" || ext == ".m4b";
}

bool Raised(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Unreadable subfolders are passed over: they hold nothing we could convert.
std::vector<std::string> SearchFolder(const std::string& folder, const std::atomic<bool>* stop)
{
    std::vector<std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    // A failed increment sets ec and ends the walk; the files found before it are still returned.
    for (; !ec && !Raised(stop) && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
        // walk.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && HasMediaExtension(it->path()))
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The folder of `found` below `root` with a final "/", or "" when it lies in `root`.
std::string SubfolderOf(const std::string& root, const std::string& found)
{
    // With root /a, /a/b/c.m4a becomes b/c.m4a and then b, so the result is b/; /a/c.m4a leaves an
    // empty parent.
    const std::string folder = fs::path(found).lexically_relative(fs::path(root)).parent_path().string();
    return folder.empty() ? folder : folder + '/';
}

// Appends the parts of `path` to `out`, leaving out empty and "." parts.
void AppendParts(const std::string& path, std::string& out)
{
    // Appending ./b//c to /a gives /a/b/c; the check of the last character keeps a root / from
    // being doubled.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (out.empty() || out.back() != '/')
                out += '/';
            out += part;
        }
        start = end + 1;
    }
}

} // namespace

std::string AbsolutePath(const std::string& name, int& error)
{
    error = 0;
    if (name.empty()) {
        error = ENOENT;
        return {};
    }
    std::string absolute = "/";
    if (name[0] != '/') {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        if (ec) {
            error = ec.value();
            return {};
        }
        AppendParts(cwd.string(), absolute);
    }
    AppendParts(name, absolute);
    return absolute;
}

std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& names, const std::atomic<bool>* stop)
{
    std::vector<InputFile> files;
    for (const std::string& name : names) {
        if (Raised(stop))
            break;
        InputFile file;
        file.path = AbsolutePath(name, file.error);
        if (file.error) {
            file.path = name;
            files.push_back(file);
            continue;
        }
        std::error_code ec;
        // A path that does not exist or cannot be examined also counts as no folder, so it stays
        // in the list as a file with error 0.
        if (!fs::is_directory(fs::path(file.path), ec)) {
            files.push_back(file);
            continue;
        }
        for (std::string& found : SearchFolder(file.path, stop)) {
            InputFile inFolder{std::move(found), 0, {}};
            inFolder.subfolder = SubfolderOf(file.path, inFolder.path);
            files.push_back(std::move(inFolder));
        }
    }
    return files;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of('/');
    // Without a slash, npos + 1 wraps to 0: the folder is empty and the name is the whole path.
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
}
