#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An audiobook made at test time: AAC audio with chapters, which ffmpeg writes in both
// forms, a Nero chapter list (moov/udta/chpl) and a chapter track (tref/chap).
struct BookChapter {
    int startMs = 0;
    std::string title;
};

struct BookFixture {
    double seconds = 4.0;
    int rate = 44100;
    int channels = 1;
    int kbps = 64;
    // Each chapter ends where the next starts, the last at the end of the audio.
    std::vector<BookChapter> chapters;
    // An ffmpeg audio filter graph that stands for the sound; empty: a sine per channel.
    std::string sound;
};

// Writes the book (once per path; an existing file is reused) and returns its path, or an
// empty string when ffmpeg failed.
std::string MakeBookMp4(const std::string& path, const BookFixture& book);

// The bytes of a box of the given type renamed in place (same length), so that readers
// skip it: "chpl" to drop the Nero list, "tref" to drop the chapter track's reference.
// The nth box of that type counts from 0; false when there is no such box.
bool RenameBox(std::string& file, const char* type, const char* newType, int nth = 0);

// Where the payload of the nth box of the given type starts, or npos.
size_t BoxPayload(const std::string& file, const char* type, int nth = 0);

// Writes `value` over `width` bytes at `offset` into the payload of the nth box of the
// given type, most significant byte first; false when there is no such box or the bytes
// lie past the file.
bool PatchBox(std::string& file, const char* type, int nth, size_t offset, uint64_t value, int width);
