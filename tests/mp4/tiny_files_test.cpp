// Hand-made files: layouts the reader must read exactly, and damaged ones it must
// refuse or read only partly, without ever reading outside the file.
#include "reader/mp4/memory_stream.h"
#include "inspect.h"
#include "tiny_mp4.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// googletest takes only letters, digits and underscores in a parameter's name, so "64-bit box
// sizes" becomes "64_bit_box_sizes". Names must also be unique within a suite: two descriptions
// that differ only in punctuation would clash. The cast is needed because isalnum is undefined for
// negative char values.
std::string TestName(const char* description)
{
    std::string name;
    for (const char* c = description; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// A case edits a default TinyMp4, so it states only what differs from the plain layout.
struct LayoutCase {
    const char* name;
    std::function<void(TinyMp4&)> edit;
};

const LayoutCase kLayouts[] = {
    {"moov before mdat", [](TinyMp4&) {}},
    {"moov after mdat", [](TinyMp4& s) { s.moovFirst = false; }},
    {"64-bit chunk offsets", [](TinyMp4& s) { s.wideOffsets = true; }},
    {"one size for all samples", [](TinyMp4& s) { s.constantSize = true; s.sizes = {6, 6, 6, 6}; }},
    {"64-bit box sizes", [](TinyMp4& s) { s.largeSizes = true; }},
    {"64-bit box sizes, moov last", [](TinyMp4& s) { s.largeSizes = true; s.moovFirst = false; }},
    {"last box mdat of size 0", [](TinyMp4& s) { s.lastBoxSizeZero = true; }},
    {"last box moov of size 0", [](TinyMp4& s) { s.lastBoxSizeZero = true; s.moovFirst = false; }},
    {"mdhd version 1", [](TinyMp4& s) { s.mdhdVersion1 = true; s.timeScale = 48000; }},
    {"four-byte descriptor lengths", [](TinyMp4& s) { s.longDescriptorLengths = true; }},
    {"uneven chunk runs",
     [](TinyMp4& s) {
         // The three lists must agree: seven sizes, seven durations, and chunks of 3 + 1 + 1 + 2 =
         // 7 samples.
         s.sizes = {3, 4, 5, 6, 7, 8, 9};
         s.durations = {1024, 1024, 1024, 1024, 1024, 1024, 700};
         s.chunks = {3, 1, 1, 2};
     }},
    {"durations in runs", [](TinyMp4& s) { s.durations = {1024, 2048, 2048, 512}; }},
};

class TinyLayout : public testing::TestWithParam<LayoutCase> {};

// Reads a built file back and compares it with the layout it was built from, which serves as the
// expected result. A failed ASSERT returns from this helper only, so the caller's next call with
// another read limit still runs.
void ExpectSamplesOf(const TinyMp4& layout, const std::string& bytes, uint32_t largestRead)
{
    // The stream is given a pointer into bytes rather than a string of its own, so bytes must stay
    // alive and unchanged until the file is closed.
    mp4::MemoryStream stream{{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}};
    stream.largestRead = largestRead;
    mp4ff_callback_t callbacks = stream.Callbacks();
    mp4ff_t* file = mp4ff_open_read(&callbacks);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(mp4ff_total_tracks(file), 1);
    EXPECT_EQ(mp4ff_time_scale(file, 0), layout.timeScale);

    unsigned char* config = nullptr;
    unsigned int configSize = 0;
    EXPECT_EQ(mp4ff_get_decoder_config(file, 0, &config, &configSize), 0);
    EXPECT_EQ(std::vector<uint8_t>(config, config + configSize), layout.config);
    // The config buffer belongs to the caller and is released with free, as is each sample's
    // buffer below.
    std::free(config);

    const int samples = static_cast<int>(layout.sizes.size());
    ASSERT_EQ(mp4ff_num_samples(file, 0), samples);
    for (int i = 0; i < samples; ++i) {
        EXPECT_EQ(mp4ff_get_sample_duration(file, 0, i), static_cast<int32_t>(layout.durations[i])) << "sample " << i;
        unsigned char* data = nullptr;
        unsigned int size = 0;
        ASSERT_EQ(mp4ff_read_sample(file, 0, i, &data, &size), static_cast<int32_t>(layout.sizes[i])) << "sample " << i;
        EXPECT_EQ(size, layout.sizes[i]);
        // The expected bytes are SampleFill(i) repeated, which ties the data to the sample's index
        // and not just to its length.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string(size, static_cast<char>(SampleFill(i))))
            << "sample " << i;
        std::free(data);
    }
    // Indexes end at samples - 1; the first one beyond gives -1, which no real duration in these
    // layouts equals.
    EXPECT_EQ(mp4ff_get_sample_duration(file, 0, samples), -1);
    mp4ff_close(file);
}

TEST_P(TinyLayout, ReadsEverySampleWithItsDurationAndTheConfig)
{
    TinyMp4 layout;
    GetParam().edit(layout);
    const std::string bytes = BuildTinyMp4(layout);
    ExpectSamplesOf(layout, bytes, std::numeric_limits<uint32_t>::max());
    // The read callback may hand back fewer bytes than asked for at any time.
    ExpectSamplesOf(layout, bytes, 3);
}

INSTANTIATE_TEST_SUITE_P(Mp4Reader, TinyLayout, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return TestName(info.param.name); });

// The starting point of most damaged files: a valid file, with the layout changed first where a
// case needs it.
std::string Tiny(std::function<void(TinyMp4&)> edit = [](TinyMp4&) {})
{
    TinyMp4 layout;
    edit(layout);
    return BuildTinyMp4(layout);
}

// Overwrites one 32-bit field in its own copy of the file. Nothing is inserted or moved, so the
// other boxes and the chunk offsets stay as they were built. Field 0 is the box's own size.
std::string Patched32(const char* type, size_t field, uint32_t value, std::string file = Tiny())
{
    PatchField32(file, type, field, value);
    return file;
}

// Drops the end of the file without correcting any box size, so the boxes still claim their full
// length. keep must not exceed the file's size, or resize would append zero bytes.
std::string Cut(std::string file, size_t keep)
{
    file.resize(keep);
    return file;
}

// Field offsets count from the start of a box: stsz sample count at 16, the first
// stco/co64 entry at 16, the first stsc entry's samples per chunk at 20, the first stts
// entry's count at 16 and duration at 20.
struct DamagedCase {
    const char* name;
    // A function rather than a finished string, so a file is built only when its test runs and not
    // while the table is initialised.
    std::function<std::string()> make;
    Inspection expected;
};

// All defaults: not opened, no tracks, no samples.
const Inspection kRefused{};
// The track stays (track numbers follow the file) but cannot be picked for decoding.
const Inspection kTrackUnusable{true, 1, false, 0, 0};

// Expected values are opened, tracks, config, samples and readable, in that order. Tables that
// contradict each other cost the whole track, config included. A bad position costs only the
// samples it touches: with the last 3 bytes cut off, 4 samples are still counted and 3 can be
// read. A bad descriptor or entry type costs the config alone, and all 4 samples stay readable.
const DamagedCase kDamaged[] = {
    {"empty file", [] { return std::string(); }, kRefused},
    {"plain text", [] { return std::string("This is plain text, not a movie at all.\n"); }, kRefused},
    {"moov cut short", [] { return Cut(Tiny(), 60); }, kRefused},
    {"moov last, cut short", [] { return Cut(Tiny([](TinyMp4& s) { s.moovFirst = false; }), 200); }, kRefused},
    {"media cut short", [] { std::string f = Tiny(); return Cut(f, f.size() - 3); }, {true, 1, true, 4, 3}},
    {"box smaller than its header", [] { return Patched32("moov", 0, 4); }, kRefused},
    {"box larger than the file", [] { return Patched32("moov", 0, 0x7FFFFFFF); }, kRefused},
    {"64-bit size smaller than its header",
     [] {
         // With large sizes the 64-bit size stands at byte 8, after the 32-bit size and the type.
         // The header is 16 bytes long, so 12 cannot even hold it.
         std::string f = Tiny([](TinyMp4& s) { s.largeSizes = true; });
         PatchField64(f, "moov", 8, 12);
         return f;
     },
     kRefused},
    {"fragmented movie without fragments", [] { return Tiny([](TinyMp4& s) { s.fragmented = true; }); }, {true, 1, true, 4, 4}},
    {"nested box larger than its parent", [] { return Patched32("stsz", 0, 0x10000); }, kTrackUnusable},
    {"sample count beyond the stsz entries", [] { return Patched32("stsz", 16, 0x10000000); }, kTrackUnusable},
    {"sample count whose media exceeds the file",
     [] { return Patched32("stsz", 16, 0x7FFFFFFF, Tiny([](TinyMp4& s) { s.constantSize = true; s.sizes = {6, 6, 6, 6}; })); },
     kTrackUnusable},
    {"sample count beyond 32-bit signed",
     [] { return Patched32("stsz", 16, 0x80000000, Tiny([](TinyMp4& s) { s.constantSize = true; s.sizes = {1, 1, 1, 1}; })); },
     kTrackUnusable},
    {"chunk count beyond the stco entries", [] { return Patched32("stco", 12, 0x40000000); }, kTrackUnusable},
    {"chunk offset past the end of file", [] { return Patched32("stco", 16, 0xFFFFFF00); }, {true, 1, true, 4, 2}},
    {"64-bit chunk offset past the end of file",
     [] {
         // The top bit alone makes an offset that would be negative as a signed 64-bit number.
         // Only the first chunk's entry changes: its two samples are lost and the other two are
         // still read.
         std::string f = Tiny([](TinyMp4& s) { s.wideOffsets = true; });
         PatchField64(f, "co64", 16, uint64_t(1) << 63);
         return f;
     },
     {true, 1, true, 4, 2}},
    {"no samples per chunk", [] { return Patched32("stsc", 20, 0); }, kTrackUnusable},
    {"chunks hold one sample fewer than stsz counts", [] { return Tiny([](TinyMp4& s) { s.chunks = {1, 1, 1}; }); },
     kTrackUnusable},
    {"first chunk run not at chunk 1", [] { return Patched32("stsc", 16, 2); }, kTrackUnusable},
    // The second entry's first chunk (at 28) made equal to the first's: runs must grow.
    {"two chunk runs for the same first chunk",
     [] { return Patched32("stsc", 28, 1, Tiny([](TinyMp4& s) { s.chunks = {1, 3}; })); }, kTrackUnusable},
    {"durations for fewer samples than stsz counts", [] { return Patched32("stts", 16, 3); }, kTrackUnusable},
    {"duration beyond 32-bit signed", [] { return Patched32("stts", 20, 0x80000000); }, kTrackUnusable},
    {"sample of zero bytes", [] { return Tiny([](TinyMp4& s) { s.sizes = {5, 0, 6, 9}; }); }, {true, 1, true, 4, 3}},
    {"ES descriptor longer than its esds",
     [] { return Patched32("esds", 13, 0x8F808020, Tiny([](TinyMp4& s) { s.longDescriptorLengths = true; })); },
     {true, 1, false, 4, 4}},
    {"sample entry that is not mp4a", [] { return Tiny([](TinyMp4& s) { s.entryType = "avc1"; }); }, {true, 1, false, 4, 4}},
};

class DamagedFile : public testing::TestWithParam<DamagedCase> {};

// The second pass hands out at most 3 bytes per read. Short reads must not change the verdict, or
// a slow source would make a good file look damaged.
TEST_P(DamagedFile, IsRefusedOrReadOnlyWhereItHolds)
{
    const std::string bytes = GetParam().make();
    EXPECT_EQ(Inspect(bytes), GetParam().expected);
    EXPECT_EQ(Inspect(bytes, 3), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Mp4Reader, DamagedFile, testing::ValuesIn(kDamaged),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(Mp4Reader, CallsOnTracksAndSamplesThatDoNotExistFail)
{
    const std::string bytes = Tiny();
    mp4::MemoryStream stream{{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}};
    mp4ff_callback_t callbacks = stream.Callbacks();
    mp4ff_t* file = mp4ff_open_read(&callbacks);
    ASSERT_NE(file, nullptr);
    // The file has one track, number 0, so these are its nearest neighbours on both sides.
    for (int track : {-1, 1}) {
        // Starts as any non-null pointer, and size as 7, so that the checks for null and 0 prove
        // that the failed call reset both. It points at the loop variable and must not be freed.
        unsigned char* buffer = reinterpret_cast<unsigned char*>(&track);
        unsigned int size = 7;
        EXPECT_EQ(mp4ff_get_decoder_config(file, track, &buffer, &size), 1);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(mp4ff_num_samples(file, track), 0);
        EXPECT_EQ(mp4ff_time_scale(file, track), 0u);
        EXPECT_EQ(mp4ff_get_sample_duration(file, track, 0), -1);
    }
    // Samples run from 0 to 3, so 4 is the first index past the end.
    for (int sample : {-1, 4}) {
        unsigned char* data = nullptr;
        unsigned int size = 7;
        // A failed read returns 0, not a negative number, and leaves no buffer to free.
        EXPECT_EQ(mp4ff_read_sample(file, 0, sample, &data, &size), 0);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(mp4ff_get_sample_duration(file, 0, sample), -1);
    }
    mp4ff_close(file);
    EXPECT_EQ(mp4ff_open_read(nullptr), nullptr);
}

} // namespace
