/*
 * Parses a chpl payload in one forward pass, keeping the entries read before any damage or the
 * entry limit.
 */
#include "reader/mp4/nero_chapters.h"

#include "protocol/byte_reader.h"

#include <algorithm>

namespace mp4 {

namespace {

constexpr uint64_t kNeroTimeScale = 10'000'000;

} // namespace

ChapterList ReadNeroChapters(std::span<const uint8_t> chpl, const ChapterLimits& limits)
{
    ChapterList list;
    list.present = true;
    list.timeScale = kNeroTimeScale;
    ByteReader reader(chpl);
    const uint8_t version = reader.U8();
    reader.Skip(3); // flags
    uint32_t count = 0;
    if (version == 0) {
        count = reader.U8();
    } else {
        reader.Skip(1); // reserved
        count = reader.U32();
    }
    if (!reader.ok()) {
        list.damaged = true;
        return list;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Tested before the next read, so a list of exactly limits.entries chapters is not marked
        // truncated.
        if (list.entries.size() == limits.entries) {
            list.truncated = true;
            break;
        }
        ChapterEntry entry;
        entry.time = reader.U64();
        const uint8_t length = reader.U8();
        const std::span<const uint8_t> title = reader.Take(length);
        // One check covers all three reads; a partly read entry is dropped.
        if (!reader.ok()) {
            list.damaged = true;
            break;
        }
        // Take has consumed the full title: with length 200 and titleBytes 64, 64 bytes are kept
        // and the next entry still starts after all 200.
        entry.title.assign(title.begin(), title.begin() + static_cast<ptrdiff_t>(std::min<size_t>(length, limits.titleBytes)));
        list.entries.push_back(std::move(entry));
    }
    return list;
}

} // namespace mp4
