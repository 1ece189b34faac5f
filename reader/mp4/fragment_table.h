#pragma once
// The samples of one track that movie fragments add after the samples of its moov
// tables: the runs (trun) of its track fragments, in file order.
#include "reader/mp4/sample_table.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mp4 {

// One track run, resolved: where its data starts and its samples' sizes and durations,
// each either one value for the whole run or one entry per sample.
struct RunSamples {
    uint64_t dataOffset = 0;
    uint32_t count = 0;
    uint32_t size = 0;     // when sizes is empty
    uint32_t duration = 0; // when durations is empty
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> durations;
};

// Runs are kept as the file has them, with per-sample entries only where the file has
// them, so memory follows the box bytes and not the sample count.
class FragmentTable {
public:
    uint32_t count() const { return m_count; }

    // Appends the run's samples, at most `room` of them, and only those that lie wholly
    // inside the file: a run cut short by the file's end keeps its first samples. Returns
    // the count kept; fewer than the run's count means the rest of the track is unusable.
    uint32_t Append(const RunSamples& run, uint64_t fileLength, uint32_t room);

    // The byte after the last sample of the latest run, where a run without a data
    // offset starts.
    uint64_t end() const { return m_end; }

    int32_t Duration(uint32_t sample) const;
    bool Locate(uint32_t sample, SampleLocation& where) const;

private:
    struct Run {
        uint64_t firstSample;
        uint64_t dataOffset;
        uint32_t size;         // constant size, when firstStart is kNone
        uint32_t duration;     // constant duration, when firstDuration is kNone
        size_t firstStart;     // into m_starts: count + 1 entries, from 0 at the run's data
        size_t firstDuration;  // into m_durations
    };
    static constexpr size_t kNone = SIZE_MAX;

    const Run& RunOf(uint32_t sample) const;

    uint32_t m_count = 0;
    uint64_t m_end = 0;
    std::vector<Run> m_runs;
    std::vector<uint64_t> m_starts;
    std::vector<uint32_t> m_durations;
};

} // namespace mp4
