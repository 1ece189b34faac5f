#include "reader/tag_reader.h"

#include "reader/atom_nesting.h"
#include "protocol/utf8_text.h"

#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/tbytevectorstream.h>

#include <algorithm>

namespace {

using TagLib::ByteVector;
using TagLib::String;
using reader::TagRecord;
using reader::TagWarning;
using reader::TagWarningKind;

// Any file, for walking its atom tree before TagLib reads an item's value.
class AtomFile : public TagLib::File {
public:
    explicit AtomFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

ByteVector Atom(const char* name, const ByteVector& body)
{
    return ByteVector::fromUInt(8 + body.size()) + ByteVector(name, 4) + body;
}

// Where a box of `length` bytes at `offset` ends, or `limit` when it claims more. Both
// come from the file, so the sum is never formed where it could overflow.
long long ClampedEnd(long long offset, long long length, long long limit)
{
    if (offset < 0 || length < 0 || offset > limit || length > limit - offset)
        return limit;
    return offset + length;
}

void Warn(TagRecord& tags, TagWarningKind kind, const std::string& key, uint64_t size)
{
    if (tags.warnings.size() < reader::kMostTagWarnings)
        tags.warnings.push_back(TagWarning{kind, key, size});
}

// The four Latin-1 characters of an atom's name as UTF-8: at most 8 bytes.
std::string KeyText(const TagLib::ByteVector& name)
{
    return String(name, String::Latin1).to8Bit(true);
}

// False, with the warning that the tags cannot be read, when TagLib would build an atom
// tree of `stream` too deep for its stack.
bool ShallowEnough(TagLib::IOStream& stream, TagRecord& tags)
{
    AtomFile file(&stream);
    if (AtomNestingWithin(file))
        return true;
    Warn(tags, TagWarningKind::kUnreadable, "", 0);
    return false;
}

// The source's tag items rebuilt in memory inside a bare moov/udta/meta/ilst, so that
// TagLib never reads past them. An item whose atom claims more than its list or the file
// holds (TagLib would take what follows as its value), or more than a few covers need,
// is left out. False when the source has no tag list, or one TagLib cannot be let read.
bool ReadTagList(TagLib::IOStream& stream, ByteVector& movie, TagRecord& tags)
{
    AtomFile file(&stream);
    if (!file.isOpen() || !ShallowEnough(stream, tags))
        return false;
    TagLib::MP4::Atoms atoms(&file);
    const TagLib::MP4::Atom* ilst = atoms.find("moov", "udta", "meta", "ilst");
    if (!ilst)
        return false;
    const long long end = ClampedEnd(ilst->offset, ilst->length, file.length());
    ByteVector items;
    for (const TagLib::MP4::Atom* item : ilst->children) {
        const std::string key = KeyText(item->name);
        const bool inside = item->offset >= 0 && item->offset <= end && item->length <= end - item->offset;
        if (item->length < 8 || !inside) {
            Warn(tags, TagWarningKind::kItemDamaged, key, 0);
            continue;
        }
        if (static_cast<unsigned long long>(item->length) > reader::kLargestTagItem) {
            Warn(tags, TagWarningKind::kItemTooLarge, key, static_cast<uint64_t>(item->length));
            continue;
        }
        file.seek(item->offset);
        items.append(file.readBlock(static_cast<size_t>(item->length)));
    }
    movie = Atom("moov", Atom("udta", Atom("meta", ByteVector(4, '\0') + Atom("ilst", items))));
    return true;
}

const TagLib::MP4::Item* FindItem(const TagLib::MP4::Tag& mp4, const char* key)
{
    const auto& items = mp4.itemMap();
    const auto it = items.find(String(key, String::Latin1));
    return it == items.end() || !it->second.isValid() ? nullptr : &it->second;
}

// UTF-8 of at most `limit` bytes, never cut inside a character.
std::string BoundedUtf8(const String& value, size_t limit)
{
    std::string text = value.to8Bit(true);
    reader::CutUtf8(text, limit);
    return text;
}

// The values of a text item without the empty ones, which must not become empty frames.
std::vector<std::string> TextValues(const TagLib::MP4::Tag& mp4, const char* key)
{
    std::vector<std::string> kept;
    const TagLib::MP4::Item* item = FindItem(mp4, key);
    if (!item)
        return kept;
    for (const String& v : item->toStringList()) {
        if (kept.size() == reader::kMostTagValues)
            break;
        if (!v.stripWhiteSpace().isEmpty())
            kept.push_back(BoundedUtf8(v, reader::kLargestTagText));
    }
    return kept;
}

reader::NumberPair Numbers(const TagLib::MP4::Tag& mp4, const char* key)
{
    const TagLib::MP4::Item* item = FindItem(mp4, key);
    if (!item)
        return {};
    const auto [number, total] = item->toIntPair();
    return {true, number, total};
}

void AddCovers(const TagLib::MP4::Tag& mp4, TagRecord& tags)
{
    const TagLib::MP4::Item* item = FindItem(mp4, "covr");
    if (!item)
        return;
    for (const TagLib::MP4::CoverArt& art : item->toCoverArtList()) {
        const ByteVector& data = art.data();
        if (data.isEmpty() || data.size() > reader::kLargestTagPicture || tags.covers.size() == reader::kMostCovers) {
            Warn(tags, TagWarningKind::kCoverLeftOut, "covr", data.size());
            continue;
        }
        tags.covers.push_back({static_cast<uint8_t>(art.format()), std::vector<uint8_t>(data.begin(), data.end())});
    }
}

} // namespace

TagRecord ReadMp4Tags(TagLib::IOStream& stream)
{
    TagRecord tags;
    ByteVector movie;
    if (!ReadTagList(stream, movie, tags))
        return tags;
    TagLib::ByteVectorStream rebuilt(movie);
    if (!ShallowEnough(rebuilt, tags))
        return tags;
    TagLib::MP4::File in(&rebuilt, false);
    if (!in.isValid() || !in.tag()) {
        Warn(tags, TagWarningKind::kUnreadable, "", 0);
        return tags;
    }
    const TagLib::MP4::Tag& mp4 = *in.tag();
    for (size_t i = 0; i < reader::kTextItemCount; ++i)
        tags.texts[i] = TextValues(mp4, reader::kTextItems[i]);
    tags.comment = TextValues(mp4, "\xA9" "cmt");
    tags.track = Numbers(mp4, "trkn");
    tags.disc = Numbers(mp4, "disk");
    const TagLib::MP4::Item* compilation = FindItem(mp4, "cpil");
    tags.compilation = compilation && compilation->toBool();
    AddCovers(mp4, tags);
    return tags;
}
