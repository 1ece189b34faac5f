// The chapter lists of arbitrary bytes, read as an MP4 file: the chapter track each
// track names and the Nero list, each placed on a timeline the input also chooses and
// mended, then sent as a probe record. Whatever the bytes, the chapters sent are sorted,
// unique, within the audio, titled in valid UTF-8 within their bound, and the program
// takes the record; the Nero list's parser also gets the bytes as a box of its own.
#include "reader/mp4/memory_stream.h"
#include "reader/mp4/mp4ff_chapters.h"
#include "reader/mp4/nero_chapters.h"
#include "reader/chapter_mending.h"
#include "protocol/records.h"
#include "protocol/utf8_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

// A timeline from the input's last bytes, so that the fuzzer varies it with the list.
reader::ChapterTimeline Timeline(std::span<const uint8_t> data)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < 8 && i < data.size(); ++i)
        bits = bits << 8 | data[data.size() - 1 - i];
    reader::ChapterTimeline timeline;
    timeline.rate = 8000 + static_cast<uint32_t>(bits % 184001);
    timeline.timeScale = static_cast<uint32_t>(bits >> 20 & 0xFFFF);
    timeline.mediaStart = static_cast<int64_t>(bits >> 36 & 0xFFF) - 0x400;
    timeline.firstKept = 1024;
    timeline.frames = bits >> 40;
    return timeline;
}

void Check(const mp4::ChapterList& list, const reader::ChapterTimeline& timeline)
{
    reader::ProbeRecord probe;
    probe.sampleRate = timeline.rate;
    probe.channels = 1;
    probe.totalSamples = timeline.frames;
    reader::MendChapters(list, timeline, probe);
    if (probe.chapters.size() > reader::kMostChapters)
        __builtin_trap();
    for (size_t i = 0; i < probe.chapters.size(); ++i) {
        const reader::Chapter& c = probe.chapters[i];
        const std::span<const uint8_t> title(reinterpret_cast<const uint8_t*>(c.title.data()), c.title.size());
        if (c.start >= timeline.frames || (i > 0 && c.start <= probe.chapters[i - 1].start) ||
            c.title.size() > reader::kLargestChapterTitle || !reader::ValidUtf8(title))
            __builtin_trap();
    }
    const std::vector<uint8_t> record = reader::EncodeProbe(probe);
    reader::RecordHeader header;
    reader::ProbeRecord taken;
    if (!reader::DecodeHeader(std::span<const uint8_t>(record).first(reader::kHeaderBytes), header) ||
        !reader::DecodeProbe(std::span<const uint8_t>(record).subspan(reader::kHeaderBytes), taken))
        __builtin_trap(); // what the reader sends, the program takes
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const reader::ChapterTimeline timeline = Timeline(bytes);
    const mp4::ChapterLimits limits = reader::ChapterReadLimits();
    Check(mp4::ReadNeroChapters(bytes, limits), timeline);
    mp4::MemoryStream stream{bytes};
    mp4ff_callback_t callbacks = stream.Callbacks();
    std::unique_ptr<mp4ff_t, decltype(&mp4ff_close)> file(mp4ff_open_read(&callbacks), &mp4ff_close);
    if (!file)
        return 0;
    Check(mp4::NeroChapters(file.get(), limits), timeline);
    for (int track = 0; track < mp4ff_total_tracks(file.get()); ++track)
        Check(mp4::TrackChapters(file.get(), track, limits), timeline);
    return 0;
}
