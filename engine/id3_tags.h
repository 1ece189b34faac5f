#pragma once
#include "reader/records.h"

#include <cstdint>
#include <string>
#include <vector>

// The ID3v2 versions an MP3 can be tagged with.
inline constexpr int kId3v23 = 3;
inline constexpr int kId3v24 = 4;

// The ID3v2 tag of `id3Version` that carries the tag record the reader sent for `source`
// (titles, names, numbers, comment, compilation flag, covers), rendered in memory; empty
// when nothing is left to tag. A field the record lacks is left out; each damaged one,
// and each item the reader left out, adds a line to `warnings`.
std::vector<uint8_t> RenderId3Tag(const reader::TagRecord& tags, const std::string& source, int id3Version,
                                  std::vector<std::string>& warnings);
