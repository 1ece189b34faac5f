#pragma once
#include <taglib/tfile.h>

#include <cstddef>

// TagLib builds its MP4 atom tree by recursion, one call per level of nesting: a file of
// boxes nested a hundred thousand deep overflows the stack before any tag is read.
inline constexpr size_t kDeepestAtoms = 64;

// True when TagLib's atom tree of `file` is at most `deepest` atoms deep. The walk
// follows the boxes TagLib descends into, as TagLib reads them, without recursion; it
// leaves the file's position anywhere.
bool AtomNestingWithin(TagLib::File& file, size_t deepest = kDeepestAtoms);
