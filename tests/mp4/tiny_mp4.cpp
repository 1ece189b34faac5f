/*
 * Builds a small MP4 in memory from the inside out: each function joins its fields into a string,
 * and Box or FullBox puts the length in front, so a parent is made only after its children. Sizes,
 * durations and chunks come from one TinyMp4, and its tables agree only if those vectors describe
 * the same samples. Chunk offsets are absolute file positions, so BuildTinyMp4 fixes the layout
 * before it makes the final moov. The patch functions then overwrite single fields in the finished
 * bytes.
 */
#include "tiny_mp4.h"

#include <numeric>
#include <stdexcept>

namespace {

std::string Be(uint64_t value, int width)
{
    std::string bytes;
    // Shifts run from the top byte down, which gives big-endian order: width 2 takes shifts 8 and
    // 0, so 0x1234 becomes 12 34. Bits above the width are dropped.
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift & 0xFF);
    return bytes;
}

std::string Be16(uint32_t v) { return Be(v, 2); }
std::string Be32(uint32_t v) { return Be(v, 4); }
std::string Be64(uint64_t v) { return Be(v, 8); }

std::string Box(const std::string& type, const std::string& payload, bool large = false)
{
    // The size counts the header too: 8 bytes normally, 16 in the large form, where a 32-bit size
    // of 1 says that the real one follows the type as 64 bits.
    if (large)
        return Be32(1) + type + Be64(16 + payload.size()) + payload;
    return Be32(static_cast<uint32_t>(8 + payload.size())) + type + payload;
}

std::string FullBox(const std::string& type, uint8_t version, const std::string& payload)
{
    return Box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + payload);
}

std::string Descriptor(uint8_t tag, const std::string& body, bool longLength)
{
    std::string length;
    // The long form spreads the length over four bytes of seven bits, the high bit set on all but
    // the last: 25 becomes 80 80 80 19 in hex. The short form holds it in one byte, so the body
    // must stay below 128 bytes or that bit would announce another length byte.
    if (longLength) {
        for (int shift = 21; shift > 0; shift -= 7)
            length += static_cast<char>(0x80 | (body.size() >> shift & 0x7F));
        length += static_cast<char>(body.size() & 0x7F);
    } else {
        length = std::string(1, static_cast<char>(body.size()));
    }
    return std::string(1, static_cast<char>(tag)) + length + body;
}

std::string Esds(const TinyMp4& s)
{
    const std::string specificInfo = Descriptor(5, std::string(s.config.begin(), s.config.end()), s.longDescriptorLengths);
    // MPEG-4 audio, audio stream; buffer size and bit rates left at zero.
    const std::string decoderConfig = Descriptor(4, "\x40\x15" + std::string(11, '\0') + specificInfo, s.longDescriptorLengths);
    const std::string es = Descriptor(3, Be16(1) + std::string(1, '\0') + decoderConfig + Descriptor(6, "\x02", false), s.longDescriptorLengths);
    return FullBox("esds", 0, es);
}

std::string SampleEntry(const TinyMp4& s)
{
    // The rate is 16.16 fixed point, hence the shift; the unsigned literal keeps it from
    // overflowing an int. It stays 44100 whatever timeScale says.
    const std::string fields = std::string(6, '\0') + Be16(1) + std::string(8, '\0') + Be16(2) + Be16(16) +
                               std::string(4, '\0') + Be32(44100u << 16);
    return Box(s.entryType, fields + Esds(s));
}

std::string TimeToSample(const TinyMp4& s)
{
    std::string entries;
    uint32_t count = 0;
    for (size_t i = 0; i < s.durations.size();) {
        // Equal neighbours share one entry, so four durations of 1024 give the single pair (4,
        // 1024). The inner loop matches at least sample i itself, so i always moves on.
        size_t j = i;
        while (j < s.durations.size() && s.durations[j] == s.durations[i])
            ++j;
        entries += Be32(static_cast<uint32_t>(j - i)) + Be32(s.durations[i]);
        ++count;
        i = j;
    }
    return FullBox("stts", 0, Be32(count) + entries);
}

std::string SampleToChunk(const TinyMp4& s)
{
    std::string entries;
    uint32_t count = 0;
    for (size_t i = 0; i < s.chunks.size(); ++i) {
        // An entry covers its chunk and those after it until the next entry, so only changes are
        // written. Chunk numbers start at 1: {2, 2, 1} gives (1, 2, 1) and (3, 1, 1).
        if (i > 0 && s.chunks[i] == s.chunks[i - 1])
            continue;
        entries += Be32(static_cast<uint32_t>(i + 1)) + Be32(s.chunks[i]) + Be32(1);
        ++count;
    }
    return FullBox("stsc", 0, Be32(count) + entries);
}

std::string SampleSizes(const TinyMp4& s)
{
    const auto count = static_cast<uint32_t>(s.sizes.size());
    // A nonzero common size means no table follows; a zero announces one entry per sample. With no
    // samples, at(0) throws.
    if (s.constantSize)
        return FullBox("stsz", 0, Be32(s.sizes.at(0)) + Be32(count));
    std::string entries;
    for (uint32_t size : s.sizes)
        entries += Be32(size);
    return FullBox("stsz", 0, Be32(0) + Be32(count) + entries);
}

std::string ChunkOffsets(const TinyMp4& s, uint64_t mediaStart)
{
    std::string entries;
    uint64_t offset = mediaStart;
    size_t sample = 0;
    for (uint32_t inChunk : s.chunks) {
        entries += s.wideOffsets ? Be64(offset) : Be32(static_cast<uint32_t>(offset));
        // Moves past this chunk's samples to the start of the next: sizes 5, 7, 6, 9 in chunks of
        // two give mediaStart and mediaStart + 12. Chunks that claim more samples than sizes holds
        // make at() throw.
        for (uint32_t i = 0; i < inChunk; ++i)
            offset += s.sizes.at(sample++);
    }
    return FullBox(s.wideOffsets ? "co64" : "stco", 0, Be32(static_cast<uint32_t>(s.chunks.size())) + entries);
}

std::string MediaHeader(const TinyMp4& s)
{
    // The 64-bit start value makes the sum 64 bits wide; only version 1 writes it in full.
    const uint64_t duration = std::accumulate(s.durations.begin(), s.durations.end(), uint64_t(0));
    if (s.mdhdVersion1)
        return FullBox("mdhd", 1, Be64(0) + Be64(0) + Be32(s.timeScale) + Be64(duration) + Be32(0x55C40000));
    return FullBox("mdhd", 0, Be32(0) + Be32(0) + Be32(s.timeScale) + Be32(static_cast<uint32_t>(duration)) + Be32(0x55C40000));
}

std::string Movie(const TinyMp4& s, uint64_t mediaStart)
{
    const std::string stbl = Box("stbl", FullBox("stsd", 0, Be32(1) + SampleEntry(s)) + TimeToSample(s) +
                                             SampleToChunk(s) + SampleSizes(s) + ChunkOffsets(s, mediaStart));
    const std::string handler = FullBox("hdlr", 0, Be32(0) + "soun" + std::string(12, '\0') + "SoundHandler" + '\0');
    const std::string trak = Box("trak", Box("mdia", MediaHeader(s) + handler + Box("minf", stbl)));
    const std::string mvex = s.fragmented ? Box("mvex", FullBox("trex", 0, Be32(1) + std::string(16, '\0'))) : "";
    return Box("moov", mvex + trak, s.largeSizes);
}

std::string MediaBytes(const TinyMp4& s)
{
    std::string media;
    for (size_t i = 0; i < s.sizes.size(); ++i)
        media += std::string(s.sizes[i], static_cast<char>(SampleFill(static_cast<int>(i))));
    return media;
}

} // namespace

std::string BuildTinyMp4(const TinyMp4& s)
{
    const std::string ftyp = Box("ftyp", "isom" + Be32(512) + "isomiso2mp41");
    const std::string mdat = Box("mdat", MediaBytes(s), s.largeSizes);
    const size_t mdatHeader = s.largeSizes ? 16 : 8;
    // The chunk offsets do not change the moov's length, so a first pass measures it.
    const size_t moovSize = Movie(s, 0).size();
    // Offsets point at the first media byte, past mdat's header. The ftyp takes 28 bytes, so with
    // moov last and small sizes the first chunk lies at 36.
    const uint64_t mediaStart = ftyp.size() + (s.moovFirst ? moovSize : 0) + mdatHeader;
    const std::string moov = Movie(s, mediaStart);
    std::string file = ftyp + (s.moovFirst ? moov + mdat : mdat + moov);
    if (s.lastBoxSizeZero)
        file.replace(file.size() - (s.moovFirst ? mdat.size() : moov.size()), 4, Be32(0));
    return file;
}

void PatchField32(std::string& file, const char* type, size_t fieldOffset, uint32_t value)
{
    // Finds the first occurrence of the type's bytes anywhere, even inside a payload. The type
    // lies four bytes into the header, hence the step back; in stsz, offset 16 reaches the sample
    // count.
    const size_t at = file.find(type);
    if (at == std::string::npos || at < 4)
        throw std::invalid_argument(std::string("no box ") + type);
    file.replace(at - 4 + fieldOffset, 4, Be32(value));
}

void PatchField64(std::string& file, const char* type, size_t fieldOffset, uint64_t value)
{
    const size_t at = file.find(type);
    if (at == std::string::npos || at < 4)
        throw std::invalid_argument(std::string("no box ") + type);
    file.replace(at - 4 + fieldOffset, 8, Be64(value));
}
