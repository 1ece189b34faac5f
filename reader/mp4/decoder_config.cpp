#include "reader/mp4/decoder_config.h"

#include "reader/mp4/box.h"

namespace mp4 {

namespace {

constexpr uint8_t kEsDescriptorTag = 3;
constexpr uint8_t kDecoderConfigTag = 4;
constexpr uint8_t kDecoderSpecificInfoTag = 5;

// The audio fields of an 'mp4a' sample entry before its child boxes; QuickTime sound
// description versions 1 and 2 append 16 and 36 bytes to them.
constexpr size_t kAudioEntryFields = 28;
constexpr size_t kVersionOneExtra = 16;
constexpr size_t kVersionTwoExtra = 36;

// Reads one descriptor: a tag, a length in the expandable form (up to four bytes of
// seven bits each), and that many bytes of body.
bool ReadDescriptor(ByteReader& reader, uint8_t& tag, std::span<const uint8_t>& body)
{
    tag = reader.U8();
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = reader.U8();
        length = length << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    body = reader.Take(length);
    return reader.ok();
}

// The body of the first descriptor with the tag among the descriptors of a block.
bool FindDescriptor(std::span<const uint8_t> block, uint8_t wanted, std::span<const uint8_t>& body)
{
    ByteReader reader(block);
    uint8_t tag = 0;
    while (reader.remaining() > 0 && ReadDescriptor(reader, tag, body)) {
        if (tag == wanted)
            return true;
    }
    return false;
}

// The descriptors that follow the fixed fields of an ES_Descriptor.
std::span<const uint8_t> EsDescriptorChildren(std::span<const uint8_t> body)
{
    ByteReader reader(body);
    reader.Skip(2); // ES_ID
    const uint8_t flags = reader.U8();
    if (flags & 0x80)
        reader.Skip(2); // depends on ES_ID
    if (flags & 0x40)
        reader.Skip(reader.U8()); // URL
    if (flags & 0x20)
        reader.Skip(2); // OCR ES_ID
    return reader.Rest();
}

std::vector<uint8_t> ConfigFromEsds(std::span<const uint8_t> esds)
{
    ByteReader reader(esds);
    reader.Skip(4); // version, flags
    std::span<const uint8_t> es, decoderConfig, specificInfo;
    if (!reader.ok() || !FindDescriptor(reader.Rest(), kEsDescriptorTag, es) ||
        !FindDescriptor(EsDescriptorChildren(es), kDecoderConfigTag, decoderConfig))
        return {};
    // Object type, stream type, buffer size and two bit rates come first.
    ByteReader fields(decoderConfig);
    fields.Skip(13);
    if (!fields.ok() || !FindDescriptor(fields.Rest(), kDecoderSpecificInfoTag, specificInfo))
        return {};
    return {specificInfo.begin(), specificInfo.end()};
}

// The esds among the entry's child boxes, or inside its QuickTime 'wave' box.
bool FindEsds(std::span<const uint8_t> children, Box& esds)
{
    Box wave;
    return FindBox(children, FourCC("esds"), esds) ||
           (FindBox(children, FourCC("wave"), wave) && FindBox(wave.payload, FourCC("esds"), esds));
}

} // namespace

std::vector<uint8_t> ReadDecoderConfig(std::span<const uint8_t> stsd)
{
    ByteReader reader(stsd);
    reader.Skip(8); // version, flags, entry count
    Box entry;
    if (!reader.ok() || !BoxWalker(reader.Rest()).Next(entry) || entry.type != FourCC("mp4a"))
        return {};
    ByteReader fields(entry.payload);
    fields.Skip(8); // reserved, data reference index
    const uint16_t version = fields.U16();
    fields.Skip(kAudioEntryFields - 10);
    if (version == 1)
        fields.Skip(kVersionOneExtra);
    else if (version == 2)
        fields.Skip(kVersionTwoExtra);
    Box esds;
    if (!fields.ok() || !FindEsds(fields.Rest(), esds))
        return {};
    return ConfigFromEsds(esds.payload);
}

} // namespace mp4
