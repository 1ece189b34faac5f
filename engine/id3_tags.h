#pragma once
#include "engine/chapter_marks.h"
#include "protocol/records.h"

#include <cstdint>
#include <string>
#include <vector>

// The ID3v2 versions an MP3 can be tagged with.
inline constexpr int kId3v23 = 3;
inline constexpr int kId3v24 = 4;

// The ID3v2 tag of `id3Version` that carries the tag record the reader sent for `source`
// (titles, names, numbers, comment, compilation flag, covers) and the book's `chapters`
// (a table of contents and a chapter frame each), rendered in memory; empty when nothing
// is left to tag. A field the record lacks is left out; each damaged one, and each item
// the reader left out, adds a line to `warnings`. Times and titles of the same length
// always render to a tag of the same size.
std::vector<uint8_t> RenderId3Tag(const reader::TagRecord& tags, const std::vector<ChapterMark>& chapters,
                                  const std::string& source, int id3Version, std::vector<std::string>& warnings);

// The tag record of one chapter of a book made an MP3 of its own: the book's items, with
// the chapter's title and its number among `count` chapters as the track; the album is
// the book's album, or the book's title when it names no album.
reader::TagRecord ChapterPartTags(const reader::TagRecord& book, const std::string& title, uint32_t number,
                                  uint32_t count);
