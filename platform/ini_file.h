#pragma once
#include <string>

// Private-profile (INI) files with the semantics the settings rely on: "[section]" lines,
// "key=value" lines, section and key names compared without regard to case, values taken
// to the end of the line with surrounding blanks (and one pair of quotes) removed.

// The leading decimal number of the value (optional sign), or def when the key is absent.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int def,
                         const std::string& path);

// The value, cut to maxChars characters, or def when the key is absent.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& path,
                                    size_t maxChars);

// Empty when the file can be read or does not exist; otherwise why it cannot be read
// ("not a regular file", "Permission denied", "the file is larger than 1 MiB", ...).
// Such a file reads as empty and is never replaced.
std::string ProfileFileProblem(const std::string& path);

// Updates one key in place and keeps every other line; adds the section or the key at the
// end when missing and creates the file when it does not exist. The file is replaced
// atomically (ReplaceFileContents), so a failed write leaves the old file as it was, and
// a symbolic link to the file stays a link. Refused (false) when the
// section, key or value holds a line break, or the file exists but cannot be read. A
// value that starts or ends with a blank or a quote is written quoted, so that it reads
// back unchanged.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
