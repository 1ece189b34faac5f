/*
 * Ties a scratch folder's life to an object: mkdtemp creates it under a unique name, callers form
 * paths in it with operator/, and the destructor clears it away.
 */
#pragma once
#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the six X's in place, so it needs this writable copy of the pattern,
        // which afterwards holds the real name.
        std::string tmpl = (std::filesystem::temp_directory_path() / "tonvera-test-XXXXXX").string();
        m_path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir()
    {
        // The error_code overloads report failure instead of throwing out of a destructor. The
        // owner's rights come back first, since a folder without them cannot be emptied.
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
