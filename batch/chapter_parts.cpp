/*
 * Derives the file names, folder names and frame ranges for splitting a book into one MP3 per
 * chapter. FileNameOf does the cleaning that ChapterFileName and BookFolderName build on, while
 * ChapterParts works on frame positions and takes its titles from ChapterTitle.
 */
#include "batch/chapter_parts.h"

#include "engine/chapter_marks.h"
#include "protocol/utf8_text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kReplacement = '_';
constexpr char kExtension[] = ".mp3";

bool Refused(unsigned char c)
{
    // Bytes from 0x80 up pass, so UTF-8 sequences stay whole.
    return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

std::string WithoutTrailingDotsAndSpaces(std::string text)
{
    const size_t last = text.find_last_not_of(". ");
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::string Padded(uint32_t number, uint32_t count)
{
    const std::string digits = std::to_string(number);
    const size_t width = std::max<size_t>(2, std::to_string(count).size());
    // Chapter 7 of 12 gives "07", of 120 "007", so names sort in chapter order.
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

} // namespace

std::string FileNameOf(const std::string& text)
{
    std::string name = text;
    for (char& c : name) {
        if (Refused(static_cast<unsigned char>(c)))
            c = kReplacement;
    }
    return WithoutTrailingDotsAndSpaces(name);
}

std::string ChapterFileName(uint32_t number, uint32_t count, const std::string& title)
{
    const std::string prefix = Padded(number, count) + " - ";
    std::string name = FileNameOf(title);
    if (name.empty())
        name = ChapterTitle({}, number);
    // For the prefix "07 - " this leaves 247 - 5 - 4 = 238 bytes for the title.
    const size_t room = kLongestChapterFileName - prefix.size() - (sizeof(kExtension) - 1);
    reader::CutUtf8(name, room);
    // A cut can leave a dot or a space at the end again.
    name = WithoutTrailingDotsAndSpaces(name);
    return prefix + name + kExtension;
}

std::string BookFolderName(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    // A leading dot does not start an extension: ".book" stays whole.
    const std::string stem = FileNameOf(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
    return stem.empty() ? std::string(1, kReplacement) : stem;
}

std::vector<SourcePart> ChapterParts(const std::vector<reader::Chapter>& chapters, uint64_t frames)
{
    std::vector<SourcePart> parts;
    const auto count = static_cast<uint32_t>(chapters.size());
    for (uint32_t i = 0; i < count; ++i) {
        SourcePart part;
        part.first = i == 0 ? 0 : chapters[i].start;
        // Chapters starting at 0, 500 and 300 give the second part 500 to 500: empty, but never
        // ending before it starts.
        part.end = std::max(part.first, i + 1 < count ? chapters[i + 1].start : frames);
        part.number = i + 1;
        part.count = count;
        part.title = ChapterTitle(chapters[i].title, i + 1);
        parts.push_back(part);
    }
    return parts;
}
