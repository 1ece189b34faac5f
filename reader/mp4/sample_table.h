#pragma once
// Where each sample (access unit) of a track lies and how long it lasts, from the
// track's sample tables: sizes (stsz), chunk runs (stsc), chunk offsets (stco or co64)
// and durations (stts).
#include <cstdint>
#include <span>
#include <vector>

namespace mp4 {

struct SampleLocation {
    uint64_t offset = 0;
    uint32_t size = 0;
};

// How a table that claims more samples than its boxes describe is taken.
enum class TableTrust {
    kWhole,         // refused: every sample must be described
    kCutToContents, // cut to the samples that are described
};

// The tables are kept as runs, as the file has them, so memory follows the box bytes
// and not the sample count; a lookup is a binary search over the runs.
class SampleTable {
public:
    // Loads the tables of an stbl payload. False, leaving the table empty, when a table
    // is missing, claims more entries than its box holds or more media than the file
    // holds, or when the tables do not describe every sample; with kCutToContents such
    // claims are cut to what is there instead, and cut() says so.
    bool Load(std::span<const uint8_t> stbl, uint64_t fileLength, TableTrust trust = TableTrust::kWhole);

    uint32_t count() const { return m_count; }
    bool cut() const { return m_cut; }

    // Duration in timescale units, or -1 for a sample that does not exist.
    int32_t Duration(uint32_t sample) const;

    // False for a sample that does not exist or does not lie wholly inside the file.
    bool Locate(uint32_t sample, SampleLocation& where) const;

private:
    struct ChunkRun {
        uint64_t firstSample;
        uint32_t firstChunk; // from 0
        uint32_t samplesPerChunk;
    };
    struct TimeRun {
        uint64_t firstSample;
        uint32_t duration;
    };

    bool LoadSizes(std::span<const uint8_t> stsz);
    bool LoadChunkOffsets(std::span<const uint8_t> payload, bool wide);
    bool LoadChunkRuns(std::span<const uint8_t> stsc);
    bool LoadTimeRuns(std::span<const uint8_t> stts);
    // Takes a claim of `claimed` entries or samples where only `present` are there: false
    // for a whole table, else the claim is cut.
    bool CutClaim(uint32_t& claimed, uint64_t present);
    uint32_t SizeOf(uint32_t sample) const;
    uint64_t BytesBefore(uint32_t sample, uint32_t indexInChunk) const;

    uint64_t m_fileLength = 0;
    TableTrust m_trust = TableTrust::kWhole;
    bool m_cut = false;
    uint32_t m_count = 0;
    uint32_t m_constantSize = 0;
    // With sizes per sample: entry i is where sample i starts counted over all samples
    // before it, so the bytes between two samples of a chunk are one subtraction.
    std::vector<uint64_t> m_sampleStarts;
    std::vector<uint64_t> m_chunkOffsets;
    std::vector<ChunkRun> m_chunkRuns;
    std::vector<TimeRun> m_timeRuns;
};

} // namespace mp4
