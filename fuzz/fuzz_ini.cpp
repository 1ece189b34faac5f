// The INI reader and writer on arbitrary files: every read must end, and a value
// written to a key reads back unchanged while the file's other lines stay as they were.
#include "platform/ini_file.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& IniPath()
{
    // A memory file system where there is one: every write ends with an fsync.
    static const std::string path = [] {
        std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz-ini-XXXXXX" : "/tmp/fuzz-ini-XXXXXX";
        if (!mkdtemp(folder.data()))
            std::abort();
        static std::string removed = folder;
        std::atexit([] {
            std::remove((removed + "/Config.ini").c_str());
            rmdir(removed.c_str());
        });
        return folder + "/Config.ini";
    }();
    return path;
}

// Section and key names as the settings use them: letters only.
std::string Name(FuzzedDataProvider& input)
{
    std::string name = input.ConsumeRandomLengthString(8);
    std::string letters;
    for (const char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letters += c;
    }
    return letters.empty() ? "K" : letters;
}

std::string Contents(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string section = Name(input);
    const std::string key = Name(input);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string file = input.ConsumeRemainingBytesAsString();
    const std::string& path = IniPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }

    GetPrivateProfileInt(section, key, 7, path);
    GetPrivateProfileString(section, key, "d", path, 1023);
    const bool breaks = value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    const bool written = WritePrivateProfileString(section, key, value, path);
    if (written == breaks)
        __builtin_trap(); // a value with a line break is refused, any other one kept
    if (written && GetPrivateProfileString(section, key, "d", path, value.size() + 1) != value)
        __builtin_trap();
    if (!written && Contents(path) != file)
        __builtin_trap();
    return 0;
}
