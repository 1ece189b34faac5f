#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What became of one file of a batch.
enum class FileStatus { Converted, Failed, Skipped };

struct FileOutcome {
    std::string source;
    FileStatus status = FileStatus::Skipped;
    std::string reason; // why it failed or was skipped; empty for a converted file
    // For one chapter of a book made an MP3 of its own: which of how many; 0 of 0 for a
    // whole file.
    uint32_t chapter = 0;
    uint32_t chapters = 0;
};

// "Converted", "Failed" or "Skipped".
const char* FileStatusText(FileStatus status);

// The reasons of a file that got no task, and of one the batch never came to.
inline constexpr const char* kNotStartedReason = "the batch stopped before this file";
inline constexpr const char* kCancelledReason = "cancelled";

// The outcomes of a batch in the order they came, on the window thread.
class BatchOutcomes {
public:
    void Add(FileOutcome outcome) { m_outcomes.push_back(std::move(outcome)); }
    const std::vector<FileOutcome>& All() const { return m_outcomes; }
    size_t Count(FileStatus status) const;

    // The log lines that close a batch with files left unconverted: how many, then each
    // failed file (at LogError) and each skipped one (at LogWarning) with its reason.
    // `stopped`: a failure stopped the batch.
    std::vector<std::pair<std::string, int>> ReportLines(bool stopped) const;

private:
    std::vector<FileOutcome> m_outcomes;
};
