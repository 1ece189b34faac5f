#pragma once
// A chapter list as an MP4 file writes it, before it is checked against the audio.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mp4 {

struct ChapterEntry {
    uint64_t time = 0;  // from the start of the presentation, in ChapterList::timeScale units
    std::string title;  // the bytes the file gives, in the file's encoding
};

struct ChapterList {
    bool present = false;   // the file has a list of this form
    uint64_t timeScale = 0; // units of ChapterEntry::time per second
    std::vector<ChapterEntry> entries; // in the file's order
    bool damaged = false;   // it claimed more than it holds; the entries are what it held
    bool truncated = false; // it held more than ChapterLimits::entries; the first ones kept
};

// What is read of a list at most, so that a list claiming millions of entries or
// titles of megabytes costs no more than a sound one.
struct ChapterLimits {
    size_t entries = 0;
    size_t titleBytes = 0; // longer titles are cut, in the middle of a character if need be
};

} // namespace mp4
