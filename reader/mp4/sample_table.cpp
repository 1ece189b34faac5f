/*
 * Turns one track's size, chunk and time boxes into run lists, then answers where a sample lies
 * and how long it lasts. Load calls the four loaders in a fixed order: sizes set m_count, chunk
 * offsets come next because the chunk runs are measured against them, and the chunk and time runs
 * may then lower m_count to what they cover. After a successful load, a sample below m_count
 * therefore has a run in both lists, and the lookups rely on that instead of checking again.
 */
#include "reader/mp4/sample_table.h"

#include "reader/mp4/box.h"

#include <algorithm>
#include <limits>

namespace mp4 {

namespace {

constexpr uint32_t kMaxSamples = std::numeric_limits<int32_t>::max();
constexpr uint32_t kMaxDuration = std::numeric_limits<int32_t>::max();

// The run holding the sample: the last one starting at or before it.
template <typename Run>
const Run& RunOf(const std::vector<Run>& runs, uint64_t sample)
{
    // Needs a list that starts at sample 0 and rises strictly, which both run loaders ensure. With
    // runs starting at 0, 10 and 25, sample 10 finds 25 as the first later start and steps back to
    // 10.
    auto after = std::upper_bound(runs.begin(), runs.end(), sample,
                                  [](uint64_t s, const Run& run) { return s < run.firstSample; });
    return *std::prev(after);
}

// Reads past the version and flags of a full box, then its entry count.
bool ReadEntryCount(ByteReader& reader, uint32_t& count)
{
    reader.Skip(4);
    count = reader.U32();
    return reader.ok();
}

} // namespace

bool SampleTable::CutClaim(uint32_t& claimed, uint64_t present)
{
    if (claimed <= present)
        return true;
    if (m_trust == TableTrust::kWhole)
        return false;
    // The cast loses nothing: present is below a 32-bit claim here.
    claimed = static_cast<uint32_t>(present);
    m_cut = true;
    return true;
}

bool SampleTable::Load(std::span<const uint8_t> stbl, uint64_t fileLength, TableTrust trust)
{
    m_fileLength = fileLength;
    m_trust = trust;
    Box sizes, chunkRuns, timeRuns, offsets;
    const bool narrow = FindBox(stbl, FourCC("stco"), offsets);
    const bool wide = !narrow && FindBox(stbl, FourCC("co64"), offsets);
    // The order matters: LoadChunkRuns reads m_count and m_chunkOffsets, and LoadTimeRuns reads
    // the m_count that the chunk runs may have lowered.
    const bool loaded = FindBox(stbl, FourCC("stsz"), sizes) && LoadSizes(sizes.payload) &&
                        (narrow || wide) && LoadChunkOffsets(offsets.payload, wide) &&
                        FindBox(stbl, FourCC("stsc"), chunkRuns) && LoadChunkRuns(chunkRuns.payload) &&
                        FindBox(stbl, FourCC("stts"), timeRuns) && LoadTimeRuns(timeRuns.payload);
    // A loader may fail after filling some members, so the whole table is reset, m_cut included.
    if (!loaded)
        *this = SampleTable();
    return loaded;
}

bool SampleTable::LoadSizes(std::span<const uint8_t> stsz)
{
    ByteReader reader(stsz);
    reader.Skip(4);
    m_constantSize = reader.U32();
    uint32_t count = reader.U32();
    // Checked before any cut, so kCutToContents does not rescue a count this large.
    if (!reader.ok() || count > kMaxSamples)
        return false;
    if (m_constantSize != 0) {
        // No entries bound the count here; the media it claims must fit in the file.
        const bool fits = CutClaim(count, m_fileLength / m_constantSize);
        m_count = count;
        return fits;
    }
    if (!CutClaim(count, reader.remaining() / 4))
        return false;
    m_count = count;
    // Sized only after the cut, so a false count cannot allocate more than the box's bytes
    // justify. The extra entry gives the last sample an end: sizes 5, 7, 3 become 0, 5, 12, 15.
    m_sampleStarts.resize(size_t(count) + 1);
    for (uint32_t i = 0; i < count; ++i)
        m_sampleStarts[i + 1] = m_sampleStarts[i] + reader.U32();
    return true;
}

bool SampleTable::LoadChunkOffsets(std::span<const uint8_t> payload, bool wide)
{
    ByteReader reader(payload);
    uint32_t count = 0;
    if (!ReadEntryCount(reader, count) || !CutClaim(count, reader.remaining() / (wide ? 8 : 4)))
        return false;
    m_chunkOffsets.resize(count);
    for (uint64_t& offset : m_chunkOffsets)
        offset = wide ? reader.U64() : reader.U32();
    return true;
}

bool SampleTable::LoadChunkRuns(std::span<const uint8_t> stsc)
{
    ByteReader reader(stsc);
    uint32_t count = 0;
    if (!ReadEntryCount(reader, count) || !CutClaim(count, reader.remaining() / 12))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t firstChunk = reader.U32();
        const uint32_t perChunk = reader.U32();
        reader.Skip(4); // sample description index
        // The file numbers chunks from 1 and the stored runs from 0, hence the + 1. A run of zero
        // samples per chunk is refused because Locate divides by that number.
        const bool ordered = m_chunkRuns.empty() ? firstChunk == 1 : firstChunk > m_chunkRuns.back().firstChunk + 1;
        if (!ordered || perChunk == 0)
            return false;
        uint64_t firstSample = 0;
        if (!m_chunkRuns.empty()) {
            const ChunkRun& previous = m_chunkRuns.back();
            // The previous run lasts until this one's first chunk. If it starts at chunk 1 with 3
            // samples per chunk and this one at chunk 5, this one starts at sample 4 * 3 = 12.
            firstSample = previous.firstSample + uint64_t(firstChunk - 1 - previous.firstChunk) * previous.samplesPerChunk;
        }
        // Later runs start past the last chunk or the last sample: nothing lies in them.
        if (firstChunk > m_chunkOffsets.size() || firstSample >= m_count)
            break;
        m_chunkRuns.push_back({firstSample, firstChunk - 1, perChunk});
    }
    if (m_count == 0)
        return true;
    // Samples without a run to hold them: a whole table is refused, a cut one becomes empty.
    if (m_chunkRuns.empty())
        return CutClaim(m_count, 0);
    const ChunkRun& last = m_chunkRuns.back();
    // At least 1, since runs past the last chunk were not stored. The last run reaches to the
    // final chunk: with 6 chunks and a run from index 4 at sample 12 with 2 per chunk, 12 + 2 * 2
    // = 16 samples are described.
    const uint64_t chunksInLast = m_chunkOffsets.size() - last.firstChunk;
    return CutClaim(m_count, last.firstSample + chunksInLast * last.samplesPerChunk);
}

bool SampleTable::LoadTimeRuns(std::span<const uint8_t> stts)
{
    ByteReader reader(stts);
    uint32_t count = 0;
    if (!ReadEntryCount(reader, count) || !CutClaim(count, reader.remaining() / 8))
        return false;
    uint64_t firstSample = 0;
    for (uint32_t i = 0; i < count && firstSample < m_count; ++i) {
        const uint32_t samples = reader.U32();
        const uint32_t duration = reader.U32();
        // Keeps the cast in Duration from going negative, so -1 can only mean a missing sample.
        if (duration > kMaxDuration)
            return false;
        if (samples == 0)
            continue;
        m_timeRuns.push_back({firstSample, duration});
        firstSample += samples;
    }
    // The last run may reach past m_count; only too few samples count as a false claim.
    return CutClaim(m_count, firstSample);
}

int32_t SampleTable::Duration(uint32_t sample) const
{
    if (sample >= m_count)
        return -1;
    return static_cast<int32_t>(RunOf(m_timeRuns, sample).duration);
}

uint32_t SampleTable::SizeOf(uint32_t sample) const
{
    if (m_constantSize != 0)
        return m_constantSize;
    return static_cast<uint32_t>(m_sampleStarts[sample + 1] - m_sampleStarts[sample]);
}

// The bytes from the start of the sample's chunk to the sample. Needs indexInChunk <= sample.
uint64_t SampleTable::BytesBefore(uint32_t sample, uint32_t indexInChunk) const
{
    if (m_constantSize != 0)
        return uint64_t(m_constantSize) * indexInChunk;
    return m_sampleStarts[sample] - m_sampleStarts[sample - indexInChunk];
}

bool SampleTable::Locate(uint32_t sample, SampleLocation& where) const
{
    if (sample >= m_count)
        return false;
    const ChunkRun& run = RunOf(m_chunkRuns, sample);
    const uint64_t inRun = sample - run.firstSample;
    // With a run from sample 12 at chunk index 4 and 2 per chunk, sample 15 is 3 into the run:
    // chunk 5, index 1. The chunk exists because LoadChunkRuns held m_count to what the chunks
    // carry.
    const uint64_t chunk = run.firstChunk + inRun / run.samplesPerChunk;
    const auto indexInChunk = static_cast<uint32_t>(inRun % run.samplesPerChunk);
    const uint64_t before = BytesBefore(sample, indexInChunk);
    const uint64_t chunkOffset = m_chunkOffsets[chunk];
    const uint32_t size = SizeOf(sample);
    // Each step stays below the file length, so none of the sums can wrap.
    if (before > m_fileLength || chunkOffset > m_fileLength - before ||
        size > m_fileLength - before - chunkOffset)
        return false;
    where.offset = chunkOffset + before;
    where.size = size;
    return true;
}

} // namespace mp4
