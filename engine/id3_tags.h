#pragma once
#include <string>
#include <vector>

// The ID3v2 versions an MP3 can be tagged with.
inline constexpr int kId3v23 = 3;
inline constexpr int kId3v24 = 4;

// The largest picture copied into an MP3; a larger one is left out, so a damaged or
// absurd cover never makes every player load it.
inline constexpr size_t kLargestTagPicture = 16u << 20;
// The largest tag item read from the source at all: room for a few such covers.
inline constexpr size_t kLargestTagItem = 4 * kLargestTagPicture;

// Copies the metadata of the MP4 file `source` (its ilst: titles, names, numbers, comment,
// compilation flag, covers) into the MP3 file `mp3` as an ID3v2 tag of `id3Version`.
// A field the source lacks, or one that is damaged, is left out; each damaged one adds a
// line to `warnings`. False (with the reason in `warnings`) only when the MP3 could not
// take the tag; a source without readable tags leaves the MP3 untouched.
bool CopyMp4Tags(const std::string& source, const std::string& mp3, int id3Version,
                 std::vector<std::string>& warnings);
