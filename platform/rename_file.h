#pragma once
#include <string>

// True for a name that can only ever name an entry of the folder it is given in: not
// empty, not "." or "..", without "/" or NUL, and at most 255 bytes (NAME_MAX).
bool IsPlainFileName(const std::string& name);

// Renames folder/oldName to folder/newName inside the same folder, never replacing an
// entry that already has the new name. Both names must be plain file names. Uses an
// atomic no-replace rename; where the file system lacks it, a hard link under the new
// name followed by removing the old one, which also refuses an existing name. False on
// any failure, with errno set (EEXIST when the new name is taken, EINVAL for a name that is
// not plain) and the file still under its old name.
bool RenameFileNoReplace(const std::string& folder, const std::string& oldName, const std::string& newName);

// The same for two paths on one file system, each taken as it stands. False with errno
// set on any failure (EEXIST when `to` is taken), with the file still at `from`.
bool RenamePathNoReplace(const std::string& from, const std::string& to);
