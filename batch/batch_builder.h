#pragma once
#include "batch/conv_prog.h"
#include "settings/encoder_settings.h"
#include "library/file_entry.h"
#include "protocol/records.h"

#include <string>
#include <vector>

// One entry of the file list as the conversion commands see it.
struct ListedFile {
    std::string folder; // ends with "/"
    std::string name;
    FileEntry entry;
    // Where below the output folder the MP3 goes, ending with "/"; empty for the output
    // folder itself.
    std::string subfolder = {};
    // Why the probe found nothing to convert in an unreadable file.
    std::string unreadableReason = {};
    // The book's chapters as the probe found them; empty for a file without any.
    std::vector<reader::Chapter> chapters = {};
};

// Why a listed file that cannot be read is left out of every batch.
std::string UnreadableReason(const ListedFile& file);

// The folder the MP3 files go to: desDir with a final "/" (added when missing), or the
// default output folder when desDir is empty.
std::string OutputFolderOf(const std::string& desDir);

// The destination of a source name: the output folder (OutputFolderOf), then the
// subfolder, then the name up to and including its last ".", then "mp3" (a name without
// "." gives just "mp3"). Empty, "." and ".." parts of the subfolder are left out, so the
// destination never lies outside the output folder.
std::string DestinationFor(const std::string& desDir, const std::string& name, const std::string& subfolder = {});

// The destination of a listed file under the settings: below its subfolder when the
// settings keep the folder tree, else in the output folder itself.
std::string DestinationOf(const ListedFile& file, const EncoderSettings& settings);

// A source, or one chapter of a book, whose MP3 is already at its destination.
struct ExistingMp3 {
    std::string source;
    std::string caption; // the source as the batch's texts name it (SourceCaption)
    std::string destination;
};

// A listed file that is a source the batch converts already: the same file on the disk,
// whether listed by the same path or by another (a link, "./", a hard link).
struct RepeatedSource {
    std::string source;
    std::string sameAs; // the source of the file's task, listed before it
};

// Says that a file listed again is converted once.
std::string RepeatedSourceText(const RepeatedSource& file);

// Creates the output folder (OutputFolderOf) and the subfolders the files need when they
// are missing (a failure shows later, per task), then makes the tasks of the readable
// files, in order: one per file, or, when the settings split books per chapter, one per
// chapter of a book with chapters. The chapters of a book go into a folder named after
// it (BookFolderName) where its MP3 would go, each as ChapterFileName. When the settings
// skip existing MP3s, a task whose MP3 already exists at its destination is left out and
// appended to `existing` (when given) instead. A file listed again is converted once:
// the later listings get no task and are appended to `repeated` (when given).
std::vector<CConversionTask> BuildTasks(const std::vector<ListedFile>& files, const EncoderSettings& settings,
                                        std::vector<ExistingMp3>* existing = nullptr,
                                        std::vector<RepeatedSource>* repeated = nullptr);

// BuildTasks, appended to the batch's tasks and added up in m_overallTotal. Returns the
// number of tasks appended.
size_t BuildBatch(CConvProg& prog, const std::vector<ListedFile>& files, const EncoderSettings& settings,
                  std::vector<ExistingMp3>* existing = nullptr);
