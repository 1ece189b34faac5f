#include "batch/unique_name.h"

#include "platform/format_text.h"
#include "platform/folders.h"

std::string MakeUniqueName(const std::string& path)
{
    // Only a dot in the file name starts the extension: a dot in a folder name
    // ("/home/me/my.music/mp3") must not move the candidate into another folder.
    const size_t nameStart = path.find_last_of('/') + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    const std::string base = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = FormatText("%s (%d)%s", base.c_str(), n, extension.c_str());
        if (!PathExists(candidate))
            return candidate;
    }
}
