#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Which file a path names on the disk: the same for every path that reaches the same
// file (a second name through a link, "./" or "..", a hard link).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path, following symbolic links; nullopt when the file
// cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& path);
