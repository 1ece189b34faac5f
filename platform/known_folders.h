#pragma once
#include <string>

// The folder that holds Config.ini: $XDG_CONFIG_HOME/Tonvera, by default ~/.config/Tonvera.
// No trailing separator.
std::string SettingsFolder();

// The user's music folder, else the desktop folder, else ~/Music; with a trailing "/".
std::string DefaultOutputFolder();
