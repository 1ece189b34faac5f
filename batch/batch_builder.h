#pragma once
#include "batch/conv_prog.h"
#include "settings/encoder_settings.h"
#include "library/file_entry.h"

#include <string>
#include <vector>

// One entry of the file list as the conversion commands see it.
struct ListedFile {
    std::string folder; // ends with "/"
    std::string name;
    FileEntry entry;
};

// The folder the MP3 files go to: desDir with a final "/" (added when missing), or the
// default output folder when desDir is empty.
std::string OutputFolderOf(const std::string& desDir);

// The destination of a source name: the output folder (OutputFolderOf), then the name up
// to and including its last ".", then "mp3" (a name without "." gives just "mp3").
std::string DestinationFor(const std::string& desDir, const std::string& name);

// Creates the output folder (OutputFolderOf) when it is missing (a failure shows later, per task), then
// appends one task per readable file, in order, and adds up m_overallTotal. Returns the
// number of tasks appended.
size_t BuildBatch(CConvProg& prog, const std::vector<ListedFile>& files, const EncoderSettings& settings);
