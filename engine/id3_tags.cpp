/*
 * Builds an ID3v2 tag in memory from the reader's tag record and the chapter marks, using TagLib.
 * RenderId3Tag owns the tag and passes it through the Add helpers, which append frames or, when
 * their field is absent, nothing; then it renders what was gathered. Frames made with new belong
 * to the tag or chapter frame they are put into, which deletes them. The reader's own warnings
 * come first in the shared list, followed by those found while adding. ChapterPartTags makes no
 * frames: it prepares a record that can then be rendered in the same way.
 */
#include "engine/id3_tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

namespace {

// Where the title and the album stand in TagRecord::texts.
constexpr size_t kTitleItem = 0;
// Both positions must match kTextFrames: TIT2 stands at 0 and TALB at 2. Reordering that array
// without these would swap items in ChapterPartTags.
constexpr size_t kAlbumItem = 2;

using TagLib::ByteVector;
using TagLib::String;
using TagLib::StringList;

// The ID3v2 frames that carry the text items of the record, in its order.
constexpr const char* kTextFrames[] = {"TIT2", "TPE1", "TALB", "TPE2", "TCOM", "TCON", "TDRC"};
// RenderId3Tag walks the frame names and the record's texts with one index, so a new text item
// needs a frame name here too.
static_assert(std::size(kTextFrames) == reader::kTextItemCount);

// Keeps the order of the values. No values give an empty list, which AddText takes as "no frame".
StringList Strings(const std::vector<std::string>& values)
{
    StringList list;
    for (const std::string& v : values)
        list.append(String(v, String::UTF8));
    return list;
}

void AddText(TagLib::ID3v2::Tag& id3, const char* frameId, const StringList& values)
{
    // Without this an item missing from the record would become a frame with no text, and the tag
    // would no longer count as empty.
    if (values.isEmpty())
        return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(frameId, String::UTF8);
    frame->setText(values);
    id3.addFrame(frame);
}

// "3", or "3/12" when the total is known and not below the number.
void AddNumber(TagLib::ID3v2::Tag& id3, const reader::NumberPair& pair, const char* what, const char* frameId,
               std::vector<std::string>& warnings)
{
    if (!pair.present)
        return;
    // Zero or less means the number is unknown: 0 of 12 adds a warning and no frame, 0 of 0 is
    // passed over silently.
    if (pair.number <= 0) {
        if (pair.total > 0)
            warnings.push_back(std::string("The ") + what + " total without a number is left out.");
        return;
    }
    String text = String::number(pair.number);
    // 3 of 12 gives "3/12". 5 of 3 gives "5" and a warning, while 5 of 0 gives "5" without one,
    // because a total of 0 only means that none was given.
    if (pair.total >= pair.number)
        text += "/" + String::number(pair.total);
    else if (pair.total > 0)
        warnings.push_back(std::string("A ") + what + " total below its number is left out.");
    AddText(id3, frameId, StringList(text));
}

void AddComment(TagLib::ID3v2::Tag& id3, const std::vector<std::string>& comment)
{
    if (comment.empty())
        return;
    auto* frame = new TagLib::ID3v2::CommentsFrame(String::UTF8);
    // The frame needs a three-letter language code; "XXX" is the one ID3v2 uses when the language
    // is not known.
    frame->setLanguage("XXX");
    // All values go into a single comment frame, one per line: "a" and "b" become "a\nb".
    frame->setText(Strings(comment).toString("\n"));
    id3.addFrame(frame);
}

// The picture's type as stored, or guessed from its first bytes; "" when it is no image
// a player could show.
String PictureMime(const reader::Cover& cover)
{
    const ByteVector d(reinterpret_cast<const char*>(cover.data.data()), static_cast<unsigned int>(cover.data.size()));
    using Art = TagLib::MP4::CoverArt;
    // The checks run in order, so bytes that start like a JPEG win over a stored type of PNG. The
    // lengths are given because the signatures are raw bytes, not text.
    if (cover.format == Art::JPEG || d.startsWith(ByteVector("\xFF\xD8\xFF", 3)))
        return "image/jpeg";
    if (cover.format == Art::PNG || d.startsWith(ByteVector("\x89PNG", 4)))
        return "image/png";
    // GIF and BMP go by the stored type alone; their first bytes are not looked at.
    if (cover.format == Art::GIF)
        return "image/gif";
    if (cover.format == Art::BMP)
        return "image/bmp";
    return String();
}

// Used both for covers refused here and for those the reader left out, so the two read alike in
// the log.
std::string CoverWarning(uint64_t size)
{
    return "A cover picture of " + std::to_string(size) +
           " bytes is damaged, of an unknown type or too large; it is left out.";
}

void AddPictures(TagLib::ID3v2::Tag& id3, const std::vector<reader::Cover>& covers, std::vector<std::string>& warnings)
{
    // Cleared only once a picture has been added: when the first cover is refused, the next usable
    // one becomes the front cover.
    bool first = true;
    for (const reader::Cover& cover : covers) {
        const String mime = PictureMime(cover);
        if (mime.isEmpty()) {
            warnings.push_back(CoverWarning(cover.data.size()));
            continue;
        }
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType(mime);
        frame->setType(first ? TagLib::ID3v2::AttachedPictureFrame::FrontCover
                             : TagLib::ID3v2::AttachedPictureFrame::Other);
        frame->setPicture(ByteVector(reinterpret_cast<const char*>(cover.data.data()),
                                     static_cast<unsigned int>(cover.data.size())));
        id3.addFrame(frame);
        first = false;
    }
}

// A table of contents at the top level, in playing order, and one chapter frame per
// mark holding its title. Byte offsets are not given: every reader goes by the times.
void AddChapters(TagLib::ID3v2::Tag& id3, const std::vector<ChapterMark>& chapters)
{
    if (chapters.empty())
        return;
    // All bits set is the chapter frame's own mark for an offset to be ignored; 0 would be taken
    // as a real position.
    constexpr unsigned int kNoOffset = 0xFFFFFFFF;
    TagLib::ByteVectorList ids;
    for (size_t i = 0; i < chapters.size(); ++i) {
        // The ids run "chp1", "chp2" and so on. The table of contents finds its chapters by these
        // exact ids, so each must be unique and the same bytes must go to both.
        const ByteVector id(("chp" + std::to_string(i + 1)).c_str());
        auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", String::UTF8);
        title->setText(String(chapters[i].title, String::UTF8));
        TagLib::ID3v2::FrameList embedded;
        embedded.append(title);
        id3.addFrame(new TagLib::ID3v2::ChapterFrame(id, chapters[i].startMs, chapters[i].endMs, kNoOffset, kNoOffset,
                                                     embedded));
        ids.append(id);
    }
    auto* toc = new TagLib::ID3v2::TableOfContentsFrame("toc", ids);
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    id3.addFrame(toc);
}

// An unreadable tag leaves the switch for the last line, which speaks of the tags as a whole since
// there is no single key to name.
std::string WarningText(const reader::TagWarning& w, const std::string& source)
{
    switch (w.kind) {
    case reader::TagWarningKind::kItemDamaged:
        return "The " + w.key + " tag of " + source + " is damaged; it is left out.";
    case reader::TagWarningKind::kItemTooLarge:
        return "The " + w.key + " tag of " + source + " is too large; it is left out.";
    case reader::TagWarningKind::kCoverLeftOut:
        return CoverWarning(w.size);
    case reader::TagWarningKind::kUnreadable:
        break;
    }
    return "The tags of " + source + " cannot be read; they are left out.";
}

} // namespace

std::vector<uint8_t> RenderId3Tag(const reader::TagRecord& tags, const std::vector<ChapterMark>& chapters,
                                  const std::string& source, int id3Version, std::vector<std::string>& warnings)
{
    for (const reader::TagWarning& w : tags.warnings)
        warnings.push_back(WarningText(w, source));
    TagLib::ID3v2::Tag id3;
    for (size_t i = 0; i < reader::kTextItemCount; ++i)
        AddText(id3, kTextFrames[i], Strings(tags.texts[i]));
    AddNumber(id3, tags.track, "track", "TRCK", warnings);
    AddNumber(id3, tags.disc, "disc", "TPOS", warnings);
    AddComment(id3, tags.comment);
    if (tags.compilation)
        AddText(id3, "TCMP", StringList(String("1")));
    AddPictures(id3, tags.covers, warnings);
    AddChapters(id3, chapters);
    // No frames means no tag at all: the caller gets an empty vector, not a bare header.
    if (id3.frameList().isEmpty())
        return {};
    // Any version other than kId3v23 is rendered as 2.4. The frames are built with 2.4 ids such as
    // TDRC, and TagLib converts those it can for 2.3.
    const ByteVector rendered = id3.render(id3Version == kId3v23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
    return std::vector<uint8_t>(rendered.begin(), rendered.end());
}

reader::TagRecord ChapterPartTags(const reader::TagRecord& book, const std::string& title, uint32_t number,
                                  uint32_t count)
{
    reader::TagRecord part = book;
    // Must look at the book's title, not the chapter's, which replaces it in the copy below. When
    // the book has no title either, the album stays empty and gets no frame.
    if (part.texts[kAlbumItem].empty())
        part.texts[kAlbumItem] = book.texts[kTitleItem];
    part.texts[kTitleItem] = {title};
    // Chapter 3 of 12 becomes the track "3/12", in place of any track number the book had.
    part.track = {true, static_cast<int32_t>(number), static_cast<int32_t>(count)};
    return part;
}
