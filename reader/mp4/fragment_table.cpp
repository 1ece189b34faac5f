#include "reader/mp4/fragment_table.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace mp4 {

namespace {

constexpr uint32_t kMaxDuration = std::numeric_limits<int32_t>::max();

// How many of the run's samples, at most limit, fit between its data offset and the end
// of the file, and the bytes they take.
uint32_t SamplesThatFit(const RunSamples& run, uint64_t fileLength, uint32_t limit, uint64_t& bytes)
{
    const uint64_t room = fileLength - run.dataOffset;
    bytes = 0;
    if (run.sizes.empty()) {
        // A run of empty samples describes no media; without this its count would be
        // bounded by nothing at all.
        if (run.size == 0)
            return 0;
        const uint64_t fit = std::min<uint64_t>(limit, room / run.size);
        bytes = fit * run.size;
        return static_cast<uint32_t>(fit);
    }
    uint32_t fit = 0;
    while (fit < limit && run.sizes[fit] <= room - bytes)
        bytes += run.sizes[fit++];
    return fit;
}

} // namespace

uint32_t FragmentTable::Append(const RunSamples& run, uint64_t fileLength, uint32_t room)
{
    if (run.dataOffset > fileLength)
        return 0;
    uint32_t limit = std::min(run.count, room);
    if (!run.sizes.empty())
        limit = std::min<uint64_t>(limit, run.sizes.size());
    if (!run.durations.empty())
        limit = std::min<uint64_t>(limit, run.durations.size());
    // A duration beyond what the caller's 32-bit signed result can carry ends the run.
    if (run.durations.empty() && run.duration > kMaxDuration)
        limit = 0;
    // Per-sample durations bound limit already, so this walks only entries of the box.
    for (uint32_t i = 0; !run.durations.empty() && i < limit; ++i) {
        if (run.durations[i] > kMaxDuration)
            limit = i;
    }
    uint64_t bytes = 0;
    const uint32_t kept = SamplesThatFit(run, fileLength, limit, bytes);
    if (kept == 0)
        return 0;

    Run stored{m_count, run.dataOffset, run.size, run.duration, kNone, kNone};
    if (!run.sizes.empty()) {
        stored.firstStart = m_starts.size();
        uint64_t start = 0;
        m_starts.push_back(start);
        for (uint32_t i = 0; i < kept; ++i)
            m_starts.push_back(start += run.sizes[i]);
    }
    if (!run.durations.empty()) {
        stored.firstDuration = m_durations.size();
        m_durations.insert(m_durations.end(), run.durations.begin(), run.durations.begin() + kept);
    }
    m_runs.push_back(stored);
    m_count += kept;
    m_end = run.dataOffset + bytes;
    return kept;
}

const FragmentTable::Run& FragmentTable::RunOf(uint32_t sample) const
{
    auto after = std::upper_bound(m_runs.begin(), m_runs.end(), sample,
                                  [](uint64_t s, const Run& run) { return s < run.firstSample; });
    return *std::prev(after);
}

int32_t FragmentTable::Duration(uint32_t sample) const
{
    if (sample >= m_count)
        return -1;
    const Run& run = RunOf(sample);
    if (run.firstDuration == kNone)
        return static_cast<int32_t>(run.duration);
    return static_cast<int32_t>(m_durations[run.firstDuration + (sample - run.firstSample)]);
}

bool FragmentTable::Locate(uint32_t sample, SampleLocation& where) const
{
    if (sample >= m_count)
        return false;
    const Run& run = RunOf(sample);
    const uint64_t index = sample - run.firstSample;
    // Append kept only samples inside the file, so these sums stay below its length.
    if (run.firstStart == kNone) {
        where.offset = run.dataOffset + index * run.size;
        where.size = run.size;
    } else {
        const uint64_t start = m_starts[run.firstStart + index];
        where.offset = run.dataOffset + start;
        where.size = static_cast<uint32_t>(m_starts[run.firstStart + index + 1] - start);
    }
    return true;
}

} // namespace mp4
