// One chapter of a book decoded on its own: the reader decodes a range of the source that
// equals that slice of the whole decode, consecutive ranges add up to the whole, and the
// program takes no more samples from a reader than the range holds.
#include "conversion_harness.h"
#include "reader/mp4/memory_stream.h"
#include "engine/part_lead_in.h"
#include "engine/reader_process.h"
#include "platform/descriptor_io.h"
#include "platform/regular_file.h"
#include "reader/decode_track.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<int32_t>;

struct Source {
    std::string bytes;
    uint32_t rate = 0;
    uint32_t channels = 0;
};

// The samples the conversion reader makes of the range, decoded in this process.
Samples Decode(const Source& source, const FrameRange& range = {})
{
    mp4::MemoryStream stream{{reinterpret_cast<const uint8_t*>(source.bytes.data()), source.bytes.size()}};
    mp4ff_callback_t callbacks = stream.Callbacks();
    std::unique_ptr<mp4ff_t, decltype(&mp4ff_close)> file(mp4ff_open_read(&callbacks), &mp4ff_close);
    Samples out;
    const SampleSink sink = [&out](const int32_t* samples, uint32_t count) {
        out.insert(out.end(), samples, samples + count);
        return true;
    };
    const DecodeOutcome outcome = DecodeTrack(file.get(), {source.rate, source.channels}, sink, range);
    EXPECT_FALSE(outcome.failed) << static_cast<int>(outcome.failure) << " at " << range.first;
    return out;
}

// The largest difference between two runs of samples of equal length, as a fraction of
// full scale.
double LargestDifference(const Samples& a, const Samples& b, size_t from = 0)
{
    double largest = 0;
    for (size_t i = 0; i < a.size() && from + i < b.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<double>(a[i]) - b[from + i]) / 2147483648.0);
    return largest;
}

enum class Coding { kLowComplexity, kExplicitSbr, kImplicitSbr };

struct RangeCase {
    const char* name;
    Coding coding;
    int rate;
    int channels;
    const char* sound; // an ffmpeg source filter; empty: the fixture's tones
    bool pns;          // the encoder may code noise as noise (perceptual noise substitution)
    double largest;    // the largest difference allowed against the whole decode
};

Source MakeSource(const TempDir& dir, const RangeCase& c)
{
    const std::string path = dir / (std::string(c.name) + ".mp4");
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i ";
    command += ShellQuote(*c.sound ? std::string(c.sound) + ":d=6" : "aevalsrc=0.4*sin(440*2*PI*t)*sin(3*PI*t)|0.4*sin(550*2*PI*t):d=6");
    command += " -ar " + std::to_string(c.rate) + " -ac " + std::to_string(c.channels) + " -c:a aac -aac_pns " + std::string(c.pns ? "1" : "0") + " -b:a 96k " + ShellQuote(path);
    if (RunCommand(command).status != 0)
        return {};
    if ((c.coding == Coding::kExplicitSbr && !SignalSbr(path, 4)) ||
        (c.coding == Coding::kImplicitSbr && !DropSbrSignalling(path)))
        return {};
    const bool doubled = c.coding != Coding::kLowComplexity;
    return {ReadWholeFile(path), static_cast<uint32_t>(doubled ? 2 * c.rate : c.rate), static_cast<uint32_t>(c.channels)};
}

// The case's source, decoded whole.
class SourceRange : public testing::TestWithParam<RangeCase> {
protected:
    void SetUp() override
    {
        source = MakeSource(dir, GetParam());
        ASSERT_FALSE(source.bytes.empty());
        whole = Decode(source);
        frames = whole.size() / source.channels;
        ASSERT_GT(frames, 100000u);
    }

    TempDir dir;
    Source source;
    Samples whole;
    uint64_t frames = 0;
};

TEST_P(SourceRange, ARangeIsThatSliceOfTheWholeDecode)
{
    const RangeCase& c = GetParam();
    const uint64_t unit = source.rate == static_cast<uint32_t>(c.rate) ? 1024 : 2048;
    const FrameRange ranges[] = {
        {0, 1000},
        {1, 2},                              // a single frame
        {unit - 1, unit + 1},                // across the boundary of two access units
        {3 * unit, 4 * unit},                // one whole access unit
        {100003, 100003 + unit / 3},         // shorter than an access unit, inside one
        {77777, 150001},
        {frames - 5000, frames},             // the end of the audio
        {frames - 10, frames + 100000},      // past it: what there is
    };
    for (const FrameRange& range : ranges) {
        SCOPED_TRACE(testing::Message() << range.first << ".." << range.end);
        const Samples part = Decode(source, range);
        const uint64_t expected = (std::min(range.end, frames) - range.first) * source.channels;
        ASSERT_EQ(part.size(), expected);
        EXPECT_LE(LargestDifference(part, whole, range.first * source.channels), c.largest);
    }
}

TEST_P(SourceRange, ConsecutiveRangesAddUpToTheWhole)
{
    const RangeCase& c = GetParam();
    // Chapters of all lengths, one shorter than an access unit; the last ends past the
    // audio, as a book's last chapter does at the probe's estimate of its length.
    const uint64_t bounds[] = {0, 44100, 44500, 44600, 100000, 200001, frames + 2048};
    Samples joined;
    for (size_t i = 0; i + 1 < std::size(bounds); ++i) {
        const Samples part = Decode(source, {bounds[i], bounds[i + 1]});
        joined.insert(joined.end(), part.begin(), part.end());
    }
    ASSERT_EQ(joined.size(), whole.size());
    EXPECT_LE(LargestDifference(joined, whole), c.largest);
}

// AAC-LC decodes bit-exactly after the settling units, and so does SBR. Bands coded as
// noise (PNS, ffmpeg's default) take their noise from a generator that ran through the
// whole track before: in a tone that leaves differences near -100 dB.
const RangeCase kCases[] = {
    {"lc-stereo", Coding::kLowComplexity, 44100, 2, "", false, 0.0},
    {"lc-mono-48k-noise", Coding::kLowComplexity, 48000, 1, "anoisesrc=c=pink:a=0.3:r=48000", false, 0.0},
    {"lc-stereo-pns", Coding::kLowComplexity, 44100, 2, "", true, 1e-4},
    {"sbr-explicit", Coding::kExplicitSbr, 22050, 2, "", false, 0.0},
    {"sbr-implicit", Coding::kImplicitSbr, 22050, 1, "", false, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Decode, SourceRange, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RangeCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// What the reader process sends for `convert ... FIRST END`: the samples it sent, or -1
// when it sent no end record.
int64_t SamplesSent(const std::string& path, const std::vector<std::string>& args)
{
    OpenFailure failure;
    const int fd = OpenRegularFile(path, failure);
    ReaderProcess reader;
    const bool started = reader.StartConversion(fd, args);
    CloseDescriptor(fd);
    if (!started)
        return -1;
    reader::RecordHeader header;
    std::vector<uint8_t> payload;
    int64_t samples = 0;
    while (reader.NextRecord(header, payload, [] { return true; }) == ReaderProcess::Read::kRecord) {
        if (header.type == reader::RecordType::kSamples)
            samples += header.length / 4;
        if (header.type == reader::RecordType::kEnd)
            return reader.Finish() ? samples : -1;
    }
    return -1;
}

TEST(SourceRangeReader, TheReaderSendsExactlyTheRangeAskedFor)
{
    AacFixture fixture;
    fixture.seconds = 3;
    const std::string path = Fixture("range-stereo.mp4", fixture);
    ASSERT_FALSE(path.empty());
    const int64_t whole = SamplesSent(path, {"convert", "44100", "2", "no-tags"});
    ASSERT_GT(whole, 2 * 130000);
    const struct {
        const char* name;
        std::vector<std::string> range;
        int64_t samples; // -1: refused
    } cases[] = {
        {"a chapter", {"1000", "45100"}, 2 * 44100},
        {"a chapter shorter than an access unit", {"50000", "50300"}, 2 * 300},
        {"the last chapter, ending at an estimate past the audio", {"100000", "999999"}, whole - 2 * 100000},
        {"an empty range", {"5000", "5000"}, -1},
        {"a range ending before it starts", {"5000", "10"}, -1},
        {"a first frame that is no number", {"-1", "10"}, -1},
        {"a range without its end", {"5000"}, -1},
        {"a later part, which needs no chapters", {"1000", "45100", "no-chapters"}, 2 * 44100},
        {"a word after the range it does not know", {"1000", "45100", "chapters"}, -1},
        {"no chapters without a range", {"no-chapters"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"convert", "44100", "2", "no-tags"};
        args.insert(args.end(), c.range.begin(), c.range.end());
        EXPECT_EQ(SamplesSent(path, args), c.samples);
    }
}

// A task converting one chapter: the reader is asked for its range, and a reader that
// sends more than the range holds is refused as any lying reader is.
TEST(SourceRangeReader, APartTakesNoMoreSamplesThanItHolds)
{
    TempDir dir;
    AacFixture fixture;
    fixture.seconds = 3;
    const std::string source = dir / "part.mp4";
    WriteWholeFile(source, ReadWholeFile(Fixture("range-stereo.mp4", fixture)));
    const std::string marked = MarkedSource(dir / "whole.mp4", "READER-WHOLE");
    for (const std::string& file : {source, marked}) {
        SCOPED_TRACE(file);
        ConversionHarness harness;
        auto task = harness.Task(file, file + ".mp3", 2, 44100, 22050);
        task->m_part = SourcePart{44100, 66150, 2, 3, "Two"};
        {
            StandInReader standIn;
            ASSERT_TRUE(harness.Run(task));
        }
        if (file == source) {
            EXPECT_TRUE(harness.Outcome().converted);
            EXPECT_TRUE(harness.LinesAt(LogError).empty());
            EXPECT_LE(std::labs(DecodedMp3Frames(file + ".mp3") - 22050), 1152);
        } else {
            EXPECT_FALSE(harness.Outcome().converted);
            EXPECT_EQ(harness.LinesAt(LogError),
                      std::vector<std::string>{"File Error: reading " + file +
                                               " stopped the decoder (it sent more audio than the file holds); the file was not converted"});
        }
    }
}

TEST(SourceRangeLeadIn, ALeadInIsWholeFramesAtBothRatesAndNeverBeforeTheStart)
{
    const struct {
        uint64_t first;
        uint32_t sourceRate;
        uint32_t outputRate;
        uint64_t sourceFrames;
        uint64_t outputFrames;
    } cases[] = {
        {0, 44100, 44100, 0, 0},
        {1000000, 44100, 44100, 4410, 4410},
        {1000, 44100, 44100, 1000, 1000},
        {1000000, 48000, 44100, 4800, 4410},
        {1000, 48000, 44100, 960, 882},
        {100, 48000, 44100, 0, 0},
        {1000000, 22050, 44100, 2205, 4410},
        {1000000, 44100, 32000, 4410, 3200},
        {1000000, 44100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " at " << c.sourceRate << " to " << c.outputRate);
        const LeadIn lead = PartLeadIn(c.first, c.sourceRate, c.outputRate);
        EXPECT_EQ(lead.sourceFrames, c.sourceFrames);
        EXPECT_EQ(lead.outputFrames, c.outputFrames);
    }
}

// The samples mpg123 decodes from an MP3 (its encoder delay and padding left out), one
// channel.
std::vector<int16_t> Mp3Samples(const std::string& path)
{
    const std::string raw = path + ".raw";
    RunCommand("mpg123 -q -m -s " + ShellQuote(path) + " >" + ShellQuote(raw) + " 2>/dev/null");
    const std::string bytes = ReadWholeFile(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// How far below the slice of the whole the part's difference from it lies, in dB.
double SliceSnr(const std::vector<int16_t>& part, const std::vector<int16_t>& whole, size_t from)
{
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < part.size() && from + i < whole.size(); ++i) {
        signal += double(whole[from + i]) * whole[from + i];
        noise += (double(part[i]) - whole[from + i]) * (double(part[i]) - whole[from + i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// A chapter converted on its own is the same stretch of the book converted whole: as long
// to the sample, and the same sound within the encoder's noise, because the band filters
// and the frequency conversion start with the lead-in behind them.
TEST(SourceRangeLeadIn, AChaptersMp3IsThatStretchOfTheWholeBooksMp3)
{
    TempDir dir;
    for (const int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        const std::string source = dir / ("book" + std::to_string(rate) + ".mp4");
        ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i 'aevalsrc=0.4*sin(440*2*PI*t):s=" +
                             std::to_string(rate) + ":d=4' -c:a aac -b:a 96k " + ShellQuote(source))
                      .status,
                  0);
        const uint64_t first = static_cast<uint64_t>(rate) * 3 / 2; // 1.5 s
        const uint64_t end = static_cast<uint64_t>(rate) * 3;
        std::vector<int16_t> decoded[2];
        for (int part = 0; part < 2; ++part) {
            ConversionHarness harness;
            const std::string mp3 = dir / (std::to_string(rate) + (part ? "-part.mp3" : "-whole.mp3"));
            auto task = harness.Task(source, mp3, 1, 44100, part ? end - first : 4 * rate);
            if (part)
                task->m_part = SourcePart{first, end, 2, 3, "Two"};
            ASSERT_TRUE(harness.Run(task));
            ASSERT_TRUE(harness.Outcome().converted);
            decoded[part] = Mp3Samples(mp3);
        }
        ASSERT_EQ(decoded[1].size(), 44100u * 3 / 2);
        EXPECT_GT(SliceSnr(decoded[1], decoded[0], 44100 * 3 / 2), 50.0);
    }
}

} // namespace
