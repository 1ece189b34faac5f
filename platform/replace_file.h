#pragma once
#include <string>

// Replaces the contents of the file at path as a whole: the text goes to a new file
// created exclusively (never through a link planted under its name) in the same folder,
// is flushed to disk, and then renamed over the file. A symbolic link at path is
// followed to its final target, which takes the text and keeps its permission bits; the
// link stays a link. False with errno set on any failure, and then the old file is
// whole and no new file is left behind.
bool ReplaceFileContents(const std::string& path, const std::string& text);
