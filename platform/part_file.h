#pragma once
#include <string>

// An output file is written under a hidden name in its destination folder and only gets
// its final name once it is complete, so no half-written file ever carries a final name.

// "base (n).ext", where ext is the file name's last extension (with its dot), if any.
std::string NumberedName(const std::string& path, int n);

// Creates ".<name>.XXXXXX.part" beside finalPath, exclusively (XXXXXX drawn at random).
// Returns the open descriptor and sets partPath, or -1 with errno set.
int CreatePartFile(const std::string& finalPath, std::string& partPath);

// Renames the part file to finalPath without ever replacing a file; when that name is
// taken, to the first free NumberedName(finalPath, 2, 3, ...). Returns the name it got,
// or an empty string with errno set.
std::string CommitPartFile(const std::string& partPath, const std::string& finalPath);

// False with errno set when the part file could not be removed.
bool RemovePartFile(const std::string& partPath);
