#include "reader/atom_nesting.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using TagLib::ByteVector;

// The boxes TagLib 1.13 reads the children of.
constexpr const char* kContainers[] = {"moov", "udta", "mdia", "meta", "ilst", "stbl",
                                       "minf", "moof", "traf", "trak", "stsd"};

bool IsContainer(const ByteVector& name)
{
    return std::any_of(std::begin(kContainers), std::end(kContainers), [&](const char* c) { return name == c; });
}

// A meta box is a full box (version and flags before its children) unless a child's
// name follows its header at once.
bool MetaIsFullBox(TagLib::File& file, long long childrenAt)
{
    file.seek(childrenAt);
    const ByteVector next = file.readBlock(8).mid(4, 4);
    for (const char* child : {"hdlr", "ilst", "mhdr", "ctry", "lang"}) {
        if (next == child)
            return false;
    }
    return true;
}

bool PrintableName(const ByteVector& name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return (c >= ' ' && c <= '~') || c == '\251'; });
}

// The length of the atom whose header starts at `offset`, as TagLib takes it; 0 where
// TagLib stops reading the file.
long long AtomLength(TagLib::File& file, long long offset, long long fileLength, ByteVector& name)
{
    file.seek(offset);
    const ByteVector header = file.readBlock(8);
    if (header.size() != 8)
        return 0;
    long long length = header.toUInt();
    if (length == 0) {
        length = fileLength - offset;
    } else if (length == 1) {
        const ByteVector wide = file.readBlock(8);
        if (wide.size() != 8)
            return 0;
        length = wide.toLongLong();
    }
    name = header.mid(4, 4);
    if (length < 8 || length > fileLength - offset || !PrintableName(name))
        return 0;
    return length;
}

} // namespace

bool AtomNestingWithin(TagLib::File& file, size_t deepest)
{
    const long long fileLength = file.length();
    // The end of every container being read, outermost first.
    std::vector<long long> ends;
    long long at = 0;
    for (;;) {
        while (!ends.empty() && at >= ends.back())
            ends.pop_back();
        if (ends.empty() && (at > fileLength - 8))
            return true;
        ByteVector name;
        const long long length = AtomLength(file, at, fileLength, name);
        // TagLib goes to the end of the file and reads nothing more.
        if (length == 0)
            return true;
        const long long headerEnd = file.tell();
        if (!IsContainer(name)) {
            at += length;
            continue;
        }
        if (ends.size() + 1 > deepest)
            return false;
        ends.push_back(at + length);
        if (name == "meta")
            at = headerEnd + (MetaIsFullBox(file, headerEnd) ? 4 : 0);
        else if (name == "stsd")
            at = headerEnd + 8;
        else
            at = headerEnd;
    }
}
