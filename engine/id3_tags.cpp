#include "engine/id3_tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <utility>

namespace {

using TagLib::ByteVector;
using TagLib::String;
using TagLib::StringList;

// The MP4 text items and the ID3v2 frames that carry the same field.
constexpr std::pair<const char*, const char*> kTextFields[] = {
    {"\xA9nam", "TIT2"}, {"\xA9" "ART", "TPE1"}, {"\xA9" "alb", "TALB"}, {"aART", "TPE2"},
    {"\xA9wrt", "TCOM"}, {"\xA9gen", "TCON"},    {"\xA9" "day", "TDRC"},
};

// The values of a text item without the empty ones, which must not become empty frames.
StringList NonEmpty(const StringList& values)
{
    StringList kept;
    for (const String& v : values)
        if (!v.stripWhiteSpace().isEmpty())
            kept.append(v);
    return kept;
}

void AddText(TagLib::ID3v2::Tag& id3, const char* frameId, const StringList& values)
{
    if (values.isEmpty())
        return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(frameId, String::UTF8);
    frame->setText(values);
    id3.addFrame(frame);
}

const TagLib::MP4::Item* FindItem(const TagLib::MP4::Tag& mp4, const char* key)
{
    const auto& items = mp4.itemMap();
    const auto it = items.find(String(key, String::Latin1));
    return it == items.end() || !it->second.isValid() ? nullptr : &it->second;
}

// "3", or "3/12" when the total is known and not below the number.
void AddNumber(TagLib::ID3v2::Tag& id3, const TagLib::MP4::Tag& mp4, const char* key, const char* frameId,
               std::vector<std::string>& warnings)
{
    const TagLib::MP4::Item* item = FindItem(mp4, key);
    if (!item)
        return;
    const auto [number, total] = item->toIntPair();
    if (number <= 0) {
        if (total > 0)
            warnings.push_back(std::string("The ") + (key[0] == 't' ? "track" : "disc") +
                               " total without a number is left out.");
        return;
    }
    String text = String::number(number);
    if (total >= number)
        text += "/" + String::number(total);
    else if (total > 0)
        warnings.push_back(std::string("A ") + (key[0] == 't' ? "track" : "disc") +
                           " total below its number is left out.");
    AddText(id3, frameId, StringList(text));
}

void AddComment(TagLib::ID3v2::Tag& id3, const TagLib::MP4::Tag& mp4)
{
    const TagLib::MP4::Item* item = FindItem(mp4, "\xA9" "cmt");
    const StringList values = item ? NonEmpty(item->toStringList()) : StringList();
    if (values.isEmpty())
        return;
    auto* frame = new TagLib::ID3v2::CommentsFrame(String::UTF8);
    frame->setLanguage("XXX");
    frame->setText(values.toString("\n"));
    id3.addFrame(frame);
}

void AddCompilation(TagLib::ID3v2::Tag& id3, const TagLib::MP4::Tag& mp4)
{
    const TagLib::MP4::Item* item = FindItem(mp4, "cpil");
    if (item && item->toBool())
        AddText(id3, "TCMP", StringList(String("1")));
}

// The picture's type as stored, or guessed from its first bytes; "" when it is no image
// a player could show.
String PictureMime(const TagLib::MP4::CoverArt& art)
{
    const ByteVector& d = art.data();
    if (art.format() == TagLib::MP4::CoverArt::JPEG || d.startsWith(ByteVector("\xFF\xD8\xFF", 3)))
        return "image/jpeg";
    if (art.format() == TagLib::MP4::CoverArt::PNG || d.startsWith(ByteVector("\x89PNG", 4)))
        return "image/png";
    if (art.format() == TagLib::MP4::CoverArt::GIF)
        return "image/gif";
    if (art.format() == TagLib::MP4::CoverArt::BMP)
        return "image/bmp";
    return String();
}

void AddPictures(TagLib::ID3v2::Tag& id3, const TagLib::MP4::Tag& mp4, std::vector<std::string>& warnings)
{
    const TagLib::MP4::Item* item = FindItem(mp4, "covr");
    if (!item)
        return;
    bool first = true;
    for (const TagLib::MP4::CoverArt& art : item->toCoverArtList()) {
        const String mime = PictureMime(art);
        if (art.data().size() > kLargestTagPicture || art.data().isEmpty() || mime.isEmpty()) {
            warnings.push_back("A cover picture of " + std::to_string(art.data().size()) +
                               " bytes is damaged, of an unknown type or too large; it is left out.");
            continue;
        }
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType(mime);
        frame->setType(first ? TagLib::ID3v2::AttachedPictureFrame::FrontCover
                             : TagLib::ID3v2::AttachedPictureFrame::Other);
        frame->setPicture(art.data());
        id3.addFrame(frame);
        first = false;
    }
}

// Any file, for walking its atom tree before TagLib reads an item's value.
class AtomFile : public TagLib::File {
public:
    explicit AtomFile(const char* path) : TagLib::File(path) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

ByteVector Atom(const char* name, const ByteVector& body)
{
    return ByteVector::fromUInt(8 + body.size()) + ByteVector(name, 4) + body;
}

// The source's tag items rebuilt in memory inside a bare moov/udta/meta/ilst, so that
// TagLib never reads past them. An item whose atom claims more than its list or the file
// holds (TagLib would take what follows as its value), or more than a few covers need,
// is left out. False when the source has no tag list.
bool ReadTagList(const std::string& source, ByteVector& movie, std::vector<std::string>& warnings)
{
    AtomFile file(source.c_str());
    if (!file.isOpen())
        return false;
    TagLib::MP4::Atoms atoms(&file);
    const TagLib::MP4::Atom* ilst = atoms.find("moov", "udta", "meta", "ilst");
    if (!ilst)
        return false;
    const long long end = std::min<long long>(static_cast<long long>(ilst->offset) + ilst->length, file.length());
    ByteVector items;
    for (const TagLib::MP4::Atom* item : ilst->children) {
        const std::string key = String(item->name, String::Latin1).to8Bit(true);
        if (item->length < 8 || static_cast<long long>(item->offset) + item->length > end) {
            warnings.push_back("The " + key + " tag of " + source + " is damaged; it is left out.");
            continue;
        }
        if (static_cast<unsigned long long>(item->length) > kLargestTagItem) {
            warnings.push_back("The " + key + " tag of " + source + " is too large; it is left out.");
            continue;
        }
        file.seek(item->offset);
        items.append(file.readBlock(static_cast<size_t>(item->length)));
    }
    movie = Atom("moov", Atom("udta", Atom("meta", ByteVector(4, '\0') + Atom("ilst", items))));
    return true;
}

void AddFields(TagLib::ID3v2::Tag& id3, const TagLib::MP4::Tag& mp4, std::vector<std::string>& warnings)
{
    for (const auto& [key, frameId] : kTextFields) {
        const TagLib::MP4::Item* item = FindItem(mp4, key);
        if (item)
            AddText(id3, frameId, NonEmpty(item->toStringList()));
    }
    AddNumber(id3, mp4, "trkn", "TRCK", warnings);
    AddNumber(id3, mp4, "disk", "TPOS", warnings);
    AddComment(id3, mp4);
    AddCompilation(id3, mp4);
    AddPictures(id3, mp4, warnings);
}

} // namespace

bool CopyMp4Tags(const std::string& source, const std::string& mp3, int id3Version, std::vector<std::string>& warnings)
{
    ByteVector movie;
    if (!ReadTagList(source, movie, warnings))
        return true;
    TagLib::ByteVectorStream stream(movie);
    TagLib::MP4::File in(&stream, false);
    if (!in.isValid() || !in.tag()) {
        warnings.push_back("The tags of " + source + " cannot be read; they are left out.");
        return true;
    }
    if (in.tag()->itemMap().isEmpty())
        return true;
    TagLib::MPEG::File out(mp3.c_str(), false);
    if (!out.isValid() || out.readOnly()) {
        warnings.push_back("The MP3 file " + mp3 + " cannot be opened to take its tag.");
        return false;
    }
    TagLib::ID3v2::Tag* id3 = out.ID3v2Tag(true);
    AddFields(*id3, *in.tag(), warnings);
    if (id3->frameList().isEmpty())
        return true;
    const auto version = id3Version == kId3v23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    if (!out.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, version, TagLib::File::DoNotDuplicate)) {
        warnings.push_back("The tag could not be written to " + mp3 + ".");
        return false;
    }
    return true;
}
