/*
 * Works out folder paths from the environment, the password database and the desktop's
 * user-dirs.dirs file. Both public functions build on the home folder, and everything is read
 * again on each call, so nothing is cached. No folder is created here, so a returned path may not
 * exist yet.
 */
#include "platform/known_folders.h"

#include "platform/folders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeFolder()
{
    std::string home = Env("HOME");
    if (home.empty()) {
        // Without HOME the account's own entry is used; if that is missing too, the result stays
        // empty.
        if (const passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir;
    }
    return home;
}

std::string ConfigHome()
{
    std::string config = Env("XDG_CONFIG_HOME");
    return config.empty() ? HomeFolder() + "/.config" : config;
}

// Reads XDG_<name>_DIR from user-dirs.dirs ("$HOME/Music" style values).
std::string UserDir(const std::string& name)
{
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    const std::string prefix = "XDG_" + name + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With a home of /home/me, "$HOME/Music" becomes /home/me and the rest from index 5,
        // "/Music".
        if (value.compare(0, 5, "$HOME") == 0)
            value = HomeFolder() + value.substr(5);
        // A user dir equal to home means the user disabled it.
        return value == HomeFolder() || value == HomeFolder() + "/" ? std::string() : value;
    }
    return {};
}

std::string WithSeparator(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

std::string SettingsFolder()
{
    return ConfigHome() + "/Tonvera";
}

std::string DefaultOutputFolder()
{
    for (const char* name : {"MUSIC", "DESKTOP"}) {
        std::string dir = UserDir(name);
        // An absent or disabled entry comes back as an empty string, which stat rejects, so the
        // next name is tried.
        if (IsFolder(dir))
            return WithSeparator(dir);
    }
    return WithSeparator(HomeFolder() + "/Music");
}
