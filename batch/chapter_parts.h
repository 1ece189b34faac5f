#pragma once
#include "engine/conversion_task.h"
#include "protocol/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest name a chapter's MP3 gets: room for " (99999)" below the 255 bytes a
// folder takes, so that the batch's unique naming never makes a name too long.
inline constexpr size_t kLongestChapterFileName = 255 - 8;

// Text made fit to be a file name on any disk a player reads, FAT included: each
// character a name cannot hold or FAT refuses (/ \ : * ? " < > | and control characters)
// becomes "_", and trailing dots and spaces go.
std::string FileNameOf(const std::string& text);

// "NN - Title.mp3" for chapter `number` of `count`: the number padded with zeros to the
// width of the count (two digits at least), the title made a file name (FileNameOf;
// "Chapter N" when nothing is left of it), cut at a UTF-8 boundary to keep the whole
// name within kLongestChapterFileName bytes.
std::string ChapterFileName(uint32_t number, uint32_t count, const std::string& title);

// The folder a book's chapters go into: its file name without the extension, made a
// file name.
std::string BookFolderName(const std::string& name);

// The parts a book of `frames` sample frames is split into, one per chapter, covering it
// exactly: the first starts at frame 0 even when its chapter starts later, each ends
// where the next chapter starts, the last at the end.
std::vector<SourcePart> ChapterParts(const std::vector<reader::Chapter>& chapters, uint64_t frames);
