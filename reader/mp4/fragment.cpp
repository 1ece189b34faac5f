#include "reader/mp4/fragment.h"

#include "reader/mp4/box.h"

#include <bit>
#include <limits>

namespace mp4 {

namespace {

constexpr uint32_t kMaxSamples = std::numeric_limits<int32_t>::max();

// Track fragment header flags.
constexpr uint32_t kBaseDataOffset = 0x000001;
constexpr uint32_t kDescriptionIndex = 0x000002;
constexpr uint32_t kDefaultDuration = 0x000008;
constexpr uint32_t kDefaultSize = 0x000010;
constexpr uint32_t kDefaultFlags = 0x000020;
constexpr uint32_t kDefaultBaseIsMoof = 0x020000;

// Track run flags.
constexpr uint32_t kDataOffset = 0x000001;
constexpr uint32_t kFirstSampleFlags = 0x000004;
constexpr uint32_t kSampleDuration = 0x000100;
constexpr uint32_t kSampleSize = 0x000200;
constexpr uint32_t kSampleFlags = 0x000400;
constexpr uint32_t kSampleTimeOffset = 0x000800;
constexpr uint32_t kSampleFields = kSampleDuration | kSampleSize | kSampleFlags | kSampleTimeOffset;

struct FragmentHeader {
    // Where the data offsets of the runs count from.
    uint64_t base = 0;
    SampleDefaults defaults;
};

// Reads the tfhd; the defaults it does not give stay as the caller set them (the trex's),
// and so does the base, which the caller sets to the one that applies without flags.
bool ReadFragmentHeader(std::span<const uint8_t> tfhd, uint64_t moofOffset, FragmentHeader& header)
{
    ByteReader reader(tfhd);
    const uint32_t flags = reader.U32() & 0xFFFFFF;
    reader.Skip(4); // track ID, read by the caller
    if (flags & kBaseDataOffset)
        header.base = reader.U64();
    else if (flags & kDefaultBaseIsMoof)
        header.base = moofOffset;
    if (flags & kDescriptionIndex)
        reader.Skip(4);
    if (flags & kDefaultDuration)
        header.defaults.duration = reader.U32();
    if (flags & kDefaultSize)
        header.defaults.size = reader.U32();
    if (flags & kDefaultFlags)
        reader.Skip(4);
    return reader.ok();
}

Track* TrackWithId(std::vector<Track>& tracks, uint32_t id)
{
    for (Track& track : tracks) {
        if (track.id == id)
            return &track;
    }
    return nullptr;
}

// base + offset when it lies inside the file.
bool OffsetInFile(uint64_t base, int32_t offset, uint64_t fileLength, uint64_t& result)
{
    if (base > fileLength)
        return false;
    if (offset < 0 && uint64_t(-int64_t(offset)) > base)
        return false;
    result = offset < 0 ? base - uint64_t(-int64_t(offset)) : base + uint64_t(offset);
    return result <= fileLength;
}

// Reads a trun whose data starts at `start` unless it gives an offset from the header's
// base. False when the run is damaged; run then holds the samples read before the damage.
bool ReadRun(std::span<const uint8_t> trun, const FragmentHeader& header, uint64_t start,
             uint64_t fileLength, RunSamples& run)
{
    ByteReader reader(trun);
    const uint32_t flags = reader.U32() & 0xFFFFFF;
    uint32_t count = reader.U32();
    run.dataOffset = start;
    if (flags & kDataOffset) {
        const auto offset = static_cast<int32_t>(reader.U32());
        if (!OffsetInFile(header.base, offset, fileLength, run.dataOffset))
            return false;
    }
    if (flags & kFirstSampleFlags)
        reader.Skip(4);
    if (!reader.ok())
        return false;
    // Each sample has one 32-bit field per flag; the box must hold them all.
    const size_t entryWidth = 4 * size_t(std::popcount(flags & kSampleFields));
    bool intact = true;
    if (entryWidth > 0 && count > reader.remaining() / entryWidth) {
        count = static_cast<uint32_t>(reader.remaining() / entryWidth);
        intact = false;
    }
    run.count = count;
    run.duration = header.defaults.duration;
    run.size = header.defaults.size;
    if (flags & kSampleDuration)
        run.durations.reserve(count);
    if (flags & kSampleSize)
        run.sizes.reserve(count);
    // Without per-sample fields the count is bounded only later, by the file's length.
    for (uint32_t i = 0; entryWidth > 0 && i < count; ++i) {
        if (flags & kSampleDuration)
            run.durations.push_back(reader.U32());
        if (flags & kSampleSize)
            run.sizes.push_back(reader.U32());
        if (flags & kSampleFlags)
            reader.Skip(4);
        if (flags & kSampleTimeOffset)
            reader.Skip(4);
    }
    return intact;
}

// Appends the runs of one traf. implicitBase is where its data starts when the tfhd
// names no base: the moof for the first traf, else the end of the previous traf's data.
// On return it is the end of this traf's data.
void ReadTrackFragment(std::span<const uint8_t> traf, uint64_t moofOffset, uint64_t fileLength,
                       std::vector<Track>& tracks, uint64_t& implicitBase)
{
    Box tfhd;
    ByteReader idReader(FindBox(traf, FourCC("tfhd"), tfhd) ? tfhd.payload : std::span<const uint8_t>());
    idReader.Skip(4);
    const uint32_t id = idReader.U32();
    FragmentHeader header;
    header.base = implicitBase;
    Track* track = TrackWithId(tracks, id);
    if (track)
        header.defaults = track->defaults;
    if (!idReader.ok() || !ReadFragmentHeader(tfhd.payload, moofOffset, header) || header.base > fileLength) {
        // Where the data of this and the following track fragments lies is lost, so no
        // later sample of any track can be placed.
        for (Track& each : tracks)
            each.fragmentsEnded = true;
        return;
    }
    // The runs of a track this reader does not keep are still walked, for where they end.
    FragmentTable scratch;
    const bool kept = track && !track->fragmentsEnded;
    FragmentTable& table = kept ? track->fragments : scratch;
    uint64_t next = header.base;
    BoxWalker walker(traf);
    Box trun;
    bool intact = true;
    while (intact && walker.Next(trun)) {
        if (trun.type != FourCC("trun"))
            continue;
        RunSamples run;
        intact = ReadRun(trun.payload, header, next, fileLength, run);
        const uint32_t room = kept ? kMaxSamples - SampleCount(*track) : kMaxSamples;
        const uint32_t appended = table.Append(run, fileLength, room);
        intact = intact && appended == run.count;
        if (appended > 0)
            next = table.end();
        else if (run.count == 0)
            next = run.dataOffset;
    }
    if (!intact && kept)
        track->fragmentsEnded = true;
    implicitBase = next;
}

} // namespace

void ReadFragment(std::span<const uint8_t> moof, uint64_t moofOffset, uint64_t fileLength,
                  std::vector<Track>& tracks)
{
    uint64_t implicitBase = moofOffset;
    BoxWalker walker(moof);
    Box traf;
    while (walker.Next(traf)) {
        if (traf.type == FourCC("traf"))
            ReadTrackFragment(traf.payload, moofOffset, fileLength, tracks, implicitBase);
    }
}

} // namespace mp4
