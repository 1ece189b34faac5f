#pragma once
#include <cstdint>

// A made-up file for the gallery's list.
struct SampleFile {
    const char* name;
    const char* folder;
    double sizeMB;
    const char* modified;
    double seconds;
    uint32_t sampleRate;
    uint32_t channels;
    bool unreadable;
};

// The gallery's rows, one of them an unreadable file.
const SampleFile* SampleFiles(int& count);
