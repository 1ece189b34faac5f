#include "platform/ini_file.h"

#include "platform/regular_file.h"
#include "platform/replace_file.h"
#include "platform/system_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Far more than any settings file needs. A larger file was not written by us, and
// reading it would take memory and time out of all proportion: it reads as empty and
// is never replaced.
constexpr off_t kLargestProfile = 1 << 20;
const char* const kTooLarge = "the file is larger than 1 MiB";

std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The file opened for reading, or null with the reason it cannot be read; the reason is
// empty for an absent file, which has no lines. Only a regular file of at most
// kLargestProfile bytes is opened, so a FIFO, a link to a device or a huge file neither
// blocks nor takes memory without end.
FILE* OpenProfile(const std::string& path, std::string& problem)
{
    problem.clear();
    OpenFailure failure;
    FILE* in = OpenRegularFileStream(path, failure);
    if (!in) {
        if (failure.notRegular || failure.error != ENOENT)
            problem = OpenFailureText(failure);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fileno(in), &info) != 0)
        problem = SystemErrorText(errno);
    else if (info.st_size > kLargestProfile)
        problem = kTooLarge;
    if (problem.empty())
        return in;
    std::fclose(in);
    return nullptr;
}

// The file's lines without their line ends. False when the file exists but cannot be
// read, or grew beyond the bound while it was read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string problem;
    FILE* in = OpenProfile(path, problem);
    if (!in)
        return problem.empty();
    std::string line;
    off_t bytes = 0;
    for (int c = std::getc(in);; c = std::getc(in)) {
        if (c != EOF && ++bytes > kLargestProfile) {
            std::fclose(in);
            lines.clear();
            return false;
        }
        if (c == EOF || c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (c == '\n' || !line.empty())
                lines.push_back(line);
            line.clear();
            if (c == EOF)
                break;
        } else {
            line += static_cast<char>(c);
        }
    }
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

std::optional<std::string> SectionName(const std::string& line)
{
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Splits "key=value"; false for lines without '=' (comments, blanks).
bool SplitEntry(const std::string& line, std::string& key, std::string& value)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

std::string Unquote(const std::string& v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A line break would end the value early and start lines of its own.
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Blanks around a value and one pair of quotes are taken off when it is read; a value
// that would lose either is written inside quotes, so it reads back as it was.
std::string StoredValue(const std::string& value)
{
    return Unquote(Trim(value)) == value ? value : "\"" + value + "\"";
}

std::optional<std::string> FindValue(const std::string& section, const std::string& key,
                                     const std::string& path)
{
    bool inSection = false;
    std::vector<std::string> lines;
    ReadLines(path, lines);
    for (const std::string& line : lines) {
        if (auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        std::string k, v;
        if (inSection && SplitEntry(line, k, v) && SameName(k, key))
            return Unquote(v);
    }
    return std::nullopt;
}

bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return ReplaceFileContents(path, text);
}

} // namespace

int GetPrivateProfileInt(const std::string& section, const std::string& key, int def,
                         const std::string& path)
{
    auto value = FindValue(section, key, path);
    if (!value)
        return def;
    return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& path,
                                    size_t maxChars)
{
    std::string value = FindValue(section, key, path).value_or(def);
    if (value.size() > maxChars)
        value.resize(maxChars);
    return value;
}

std::string ProfileFileProblem(const std::string& path)
{
    std::string problem;
    if (FILE* in = OpenProfile(path, problem))
        std::fclose(in);
    return problem;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path)
{
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    // A file that exists but cannot be read would be replaced by this one key.
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    const std::string entry = key + "=" + StoredValue(value);
    bool inSection = false;
    std::optional<size_t> sectionEnd; // index after the last line of the section
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i])) {
            inSection = SameName(*name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        std::string k, v;
        if (inSection && SplitEntry(lines[i], k, v) && SameName(k, key)) {
            lines[i] = k + "=" + StoredValue(value); // the file's own spelling of the key stays
            return ReplaceFile(path, lines);
        }
        if (inSection && !Trim(lines[i]).empty())
            sectionEnd = i + 1;
    }
    if (sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    return ReplaceFile(path, lines);
}
