/*
 * Makes small MP4 books with chapters through ffmpeg, and edits boxes in a file's bytes so that
 * tests can hide or damage one of them. MakeBookMp4 passes the chapters in a temporary metadata
 * file beside the sound, then moves the result into place. The box functions work on a string in
 * memory and share one search, which looks for the type name in the bytes and does not walk the
 * box tree.
 */
#include "book_fixture.h"

#include "fixtures.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Metadata(const BookFixture& book)
{
    std::ostringstream meta;
    meta << ";FFMETADATA1\ntitle=Book\n";
    const int endMs = static_cast<int>(book.seconds * 1000);
    for (size_t i = 0; i < book.chapters.size(); ++i) {
        // Needs the chapters in order of start: starts at 0 and 1500 in a 4 second book give ends
        // at 1500 and 4000.
        const int end = i + 1 < book.chapters.size() ? book.chapters[i + 1].startMs : endMs;
        meta << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" << book.chapters[i].startMs << "\nEND=" << end
             << "\ntitle=" << book.chapters[i].title << "\n";
    }
    return meta.str();
}

std::string Sound(const BookFixture& book)
{
    if (!book.sound.empty())
        return book.sound;
    std::ostringstream expr;
    for (int c = 0; c < book.channels; ++c)
        expr << (c ? "|" : "") << "0.4*sin(" << (330 + 110 * c) << "*2*PI*t)";
    return "aevalsrc=" + expr.str() + ":s=" + std::to_string(book.rate) + ":d=" + std::to_string(book.seconds);
}

// A box header's type at `at`, when the bytes there can be a box inside the file.
bool BoxAt(const std::string& file, size_t typeAt)
{
    if (typeAt < 4)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + typeAt - 4);
    const uint32_t size = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    // A header alone takes 8 bytes, so smaller sizes, including the special values 0 and 1, are
    // not accepted.
    return size >= 8 && typeAt - 4 + size <= file.size();
}

size_t FindBoxType(const std::string& file, const char* type, int nth)
{
    for (size_t at = file.find(type, 4); at != std::string::npos; at = file.find(type, at + 1)) {
        // The count goes down only for matches that pass BoxAt, so the same four letters inside
        // audio data are unlikely to shift nth.
        if (BoxAt(file, at) && nth-- == 0)
            return at;
    }
    return std::string::npos;
}

} // namespace

std::string MakeBookMp4(const std::string& path, const BookFixture& book)
{
    if (std::filesystem::exists(path))
        return path;
    const std::string meta = path + ".txt";
    std::ofstream(meta, std::ios::trunc) << Metadata(book);
    std::ostringstream cmd;
    cmd << "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " << ShellQuote(Sound(book)) << " -i "
        << ShellQuote(meta) << " -map 0:a -map_metadata 1 -map_chapters 1 -ac " << book.channels << " -ar "
        << book.rate << " -c:a aac -b:a " << book.kbps << "k -f mp4 " << ShellQuote(path + ".part") << " 2>&1";
    const bool made = RunCommand(cmd.str()).status == 0;
    std::filesystem::remove(meta);
    // The final name appears only after ffmpeg has succeeded, so a broken run leaves nothing that
    // the check at the top would reuse.
    std::error_code ec;
    if (made)
        std::filesystem::rename(path + ".part", path, ec);
    return made && !ec ? path : std::string();
}

bool RenameBox(std::string& file, const char* type, const char* newType, int nth)
{
    const size_t at = FindBoxType(file, type, nth);
    if (at == std::string::npos)
        return false;
    std::memcpy(file.data() + at, newType, 4);
    return true;
}

size_t BoxPayload(const std::string& file, const char* type, int nth)
{
    const size_t at = FindBoxType(file, type, nth);
    return at == std::string::npos ? at : at + 4;
}

bool PatchBox(std::string& file, const char* type, int nth, size_t offset, uint64_t value, int width)
{
    const size_t at = BoxPayload(file, type, nth);
    if (at == std::string::npos || at + offset + static_cast<size_t>(width) > file.size())
        return false;
    // With width 2, the value 0x0102 is shifted by 8 and then by 0, giving the bytes 01 and 02.
    for (int i = 0; i < width; ++i)
        file[at + offset + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
    return true;
}
