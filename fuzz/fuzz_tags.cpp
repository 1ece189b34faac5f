// The reader's tag path on arbitrary bytes as the source MP4: TagLib's walk of the atoms
// and the ilst, the checks that drop damaged items, the record sent to the program, and
// the program's decoding of it and rendering of the MP3's ID3v2 tag.
#include "engine/id3_tags.h"
#include "protocol/records.h"
#include "reader/tag_reader.h"

#include <taglib/tbytevectorstream.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TagLib::ByteVector bytes(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    TagLib::ByteVectorStream stream(bytes);
    const reader::TagRecord read = ReadMp4Tags(stream);
    const std::vector<uint8_t> record = reader::EncodeTags(read);
    reader::TagRecord taken;
    if (!reader::DecodeTags(std::span<const uint8_t>(record).subspan(reader::kHeaderBytes), taken))
        __builtin_trap(); // what the reader sends, the program takes
    std::vector<std::string> warnings;
    RenderId3Tag(taken, "in.mp4", kId3v24, warnings);
    return 0;
}
