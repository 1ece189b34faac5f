// Fragmented MP4 files (moof/traf/trun) made by ffmpeg, read through stdio callbacks as
// the engine reads them and checked sample by sample against ffprobe; then the same
// files with damaged fragments.
#include "ffprobe_oracle.h"
#include "file_bytes.h"
#include "file_callbacks.h"
#include "fixtures.h"
#include "inspect.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

const char* const kTone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 ";
const char* const kVideo = "-f lavfi -i testsrc=size=32x24:rate=10:duration=3 -c:v mpeg4 ";

struct Variant {
    const char* name;
    bool withVideo;
    const char* options; // of the mp4 muxer
};

const Variant kVariants[] = {
    // Every sample in one fragment after an empty moov.
    {"empty_moov", false, "-movflags frag_keyframe+empty_moov"},
    // The first fragment's samples in the moov's tables, the rest in fragments.
    {"first_samples_in_moov", false, "-movflags frag_keyframe -frag_duration 1000000"},
    {"several_fragments", false, "-movflags empty_moov -frag_duration 500000"},
    // Two track fragments per moof; the tfhd gives each its base data offset.
    {"audio_beside_video", true, "-movflags frag_keyframe+empty_moov -frag_duration 700000"},
    // No base in the tfhd: the first traf counts from the moof, the second from the end
    // of the first one's data.
    {"implicit_base", true, "-movflags frag_keyframe+empty_moov+omit_tfhd_offset -frag_duration 700000"},
    {"default_base_is_moof", false, "-movflags frag_keyframe+empty_moov+default_base_moof -frag_duration 500000"},
    {"one_moof_per_track", true, "-movflags frag_keyframe+empty_moov+separate_moof -frag_duration 700000"},
    // No mfra after the fragments: the last mdat ends the file, its last sample with it.
    {"last_mdat_ends_the_file", false, "-movflags frag_keyframe+empty_moov+skip_trailer -frag_duration 500000"},
};

std::string MakeFragmented(const std::string& path, const Variant& v)
{
    std::string cmd = std::string("ffmpeg -nostdin -hide_banner -loglevel error -y ") + kTone +
                      (v.withVideo ? kVideo : "") + "-c:a aac -b:a 64k " + v.options;
    if (std::string(v.options).find("-f ") == std::string::npos)
        cmd += " -f mp4";
    cmd += " " + ShellQuote(path) + " 2>&1";
    return RunCommand(cmd).status == 0 ? path : std::string();
}

struct TimedPacket {
    int64_t dts = 0;
    uint32_t size = 0;
    uint64_t position = 0;
};

// The packets of one stream with their decoding times. ffprobe's own packet durations
// are not always the container's (it gives none for the first packet of some files and
// guesses the last), so durations are checked against the steps between decoding times,
// and the last one through the stream's whole duration.
std::vector<TimedPacket> ProbeTimedPackets(const std::string& path, int stream)
{
    const CommandResult r = RunCommand("ffprobe -v error -select_streams " + std::to_string(stream) +
                                       " -show_entries packet=dts,size,pos -of csv=p=0 " + ShellQuote(path));
    std::vector<TimedPacket> packets;
    std::istringstream lines(r.out);
    std::string line;
    while (r.status == 0 && std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string dts, size, pos;
        std::getline(fields, dts, ',');
        std::getline(fields, size, ',');
        std::getline(fields, pos, ',');
        TimedPacket packet;
        packet.dts = std::stoll(dts);
        packet.size = static_cast<uint32_t>(std::stoul(size));
        packet.position = std::stoull(pos);
        packets.push_back(packet);
    }
    return packets;
}

// The stream's whole duration in its timescale.
int64_t StreamDuration(const std::string& path, int stream)
{
    const CommandResult r = RunCommand("ffprobe -v error -select_streams " + std::to_string(stream) +
                                       " -show_entries stream=duration_ts -of csv=p=0 " + ShellQuote(path));
    return r.status == 0 && !r.out.empty() ? std::stoll(r.out) : -1;
}

// Each track's samples, durations and bytes, and the track's total duration, as ffprobe
// sees them.
void ExpectSameAsFfprobe(const std::string& path)
{
    const std::vector<ProbedStream> streams = ProbeStreams(path);
    ASSERT_FALSE(streams.empty());
    const std::string whole = ReadWholeFile(path);
    OpenedMp4 file(path);
    ASSERT_NE(file.get(), nullptr);
    ASSERT_EQ(mp4ff_total_tracks(file.get()), static_cast<int32_t>(streams.size()));
    for (int track = 0; track < static_cast<int>(streams.size()); ++track) {
        SCOPED_TRACE("track " + std::to_string(track) + " (" + streams[track].type + ")");
        EXPECT_EQ(mp4ff_time_scale(file.get(), track), streams[track].timeScale);
        const std::vector<TimedPacket> packets = ProbeTimedPackets(path, track);
        ASSERT_FALSE(packets.empty());
        ASSERT_EQ(mp4ff_num_samples(file.get(), track), static_cast<int32_t>(packets.size()));
        int64_t total = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            const int32_t duration = mp4ff_get_sample_duration(file.get(), track, static_cast<int>(i));
            if (i + 1 < packets.size()) {
                ASSERT_EQ(duration, packets[i + 1].dts - packets[i].dts) << "sample " << i;
            }
            ASSERT_EQ(Sample(file.get(), track, static_cast<int>(i)), whole.substr(packets[i].position, packets[i].size))
                << "sample " << i;
            total += duration;
        }
        EXPECT_EQ(total, StreamDuration(path, track));
    }
}

class FragmentedFile : public testing::TestWithParam<Variant> {
protected:
    static void SetUpTestSuite() { s_dir = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }
    static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> FragmentedFile::s_dir;

TEST_P(FragmentedFile, TracksAndSamplesMatchFfprobe)
{
    const std::string path = MakeFragmented(*s_dir / (std::string(GetParam().name) + ".mp4"), GetParam());
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the fixture";
    ExpectSameAsFfprobe(path);
}

INSTANTIATE_TEST_SUITE_P(Mp4Reader, FragmentedFile, testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

uint32_t Get32(const std::string& f, size_t at)
{
    return uint32_t(uint8_t(f[at])) << 24 | uint32_t(uint8_t(f[at + 1])) << 16 | uint32_t(uint8_t(f[at + 2])) << 8 |
           uint32_t(uint8_t(f[at + 3]));
}

void Put32(std::string& f, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string Be32(uint32_t value)
{
    std::string bytes(4, '\0');
    Put32(bytes, 0, value);
    return bytes;
}

// Where the nth box of the type starts (its size field), searched from the first moof
// on so that no media bytes of the moov's mdat are taken for a box.
size_t BoxAt(const std::string& f, const char* type, int nth = 0)
{
    size_t at = f.find("moof");
    for (int i = 0; i < nth; ++i)
        at = f.find(type, at) + 1;
    return f.find(type, at) - 4;
}

class DamagedFragment : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        const std::string path = MakeFragmented(*s_dir / "several.mp4", kVariants[2]);
        s_file = path.empty() ? std::string() : ReadWholeFile(path);
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override
    {
        ASSERT_FALSE(s_file.empty()) << "ffmpeg could not make the fixture";
        // One traf and one trun per moof; the truns give a data offset and sizes.
        ASSERT_EQ(Get32(s_file, BoxAt(s_file, "trun") + 8), 0x201u);
    }

    static std::unique_ptr<TempDir> s_dir;
    static std::string s_file;
};

std::unique_ptr<TempDir> DamagedFragment::s_dir;
std::string DamagedFragment::s_file;

// A run split in two, the second without a data offset, starts where the first ends.
// ffprobe is no oracle here: it reads such a run from the base offset, the moof's own
// bytes, so the split file must give exactly the samples of the file it came from.
TEST_F(DamagedFragment, RunWithoutDataOffsetFollowsThePreviousRun)
{
    // Data offsets counted from each moof, so that growing one moof moves nothing else.
    const std::string path = MakeFragmented(*s_dir / "base_is_moof.mp4", kVariants[5]);
    ASSERT_FALSE(path.empty());
    std::string f = ReadWholeFile(path);
    const size_t moof = BoxAt(f, "moof"), traf = BoxAt(f, "traf"), trun = BoxAt(f, "trun");
    ASSERT_EQ(Get32(f, trun + 8), 0x201u);
    const uint32_t count = Get32(f, trun + 12);
    ASSERT_GT(count, 2u);
    const uint32_t first = count / 2;
    const size_t entries = trun + 20;
    // The second trun's header moves the media 16 bytes on.
    const std::string runs = Be32(20 + 4 * first) + "trun" + Be32(0x201) + Be32(first) +
                             Be32(Get32(f, trun + 16) + 16) + f.substr(entries, 4 * first) +
                             Be32(16 + 4 * (count - first)) + "trun" + Be32(0x200) + Be32(count - first) +
                             f.substr(entries + 4 * first, 4 * (count - first));
    f.replace(trun, Get32(f, trun), runs);
    Put32(f, moof, Get32(f, moof) + 16);
    Put32(f, traf, Get32(f, traf) + 16);
    const std::string splitPath = *s_dir / "split_run.mp4";
    WriteWholeFile(splitPath, f);

    OpenedMp4 original(path), split(splitPath);
    ASSERT_NE(original.get(), nullptr);
    ASSERT_NE(split.get(), nullptr);
    const int32_t samples = mp4ff_num_samples(original.get(), 0);
    ASSERT_GT(samples, static_cast<int32_t>(count));
    ASSERT_EQ(mp4ff_num_samples(split.get(), 0), samples);
    for (int i = 0; i < samples; ++i) {
        ASSERT_EQ(mp4ff_get_sample_duration(split.get(), 0, i), mp4ff_get_sample_duration(original.get(), 0, i)) << i;
        ASSERT_EQ(Sample(split.get(), 0, i), Sample(original.get(), 0, i)) << "sample " << i;
    }
}

TEST_F(DamagedFragment, IsRefusedOrReadOnlyWhereItHolds)
{
    const Inspection whole = Inspect(s_file);
    ASSERT_TRUE(whole.opened);
    ASSERT_EQ(whole.readable, whole.samples);
    const int firstRun = static_cast<int>(Get32(s_file, BoxAt(s_file, "trun") + 12));
    const size_t trun = BoxAt(s_file, "trun"), secondTrun = BoxAt(s_file, "trun", 1);
    const size_t tfhd = BoxAt(s_file, "tfhd");
    ASSERT_EQ(Get32(s_file, tfhd + 8) & 1, 1u) << "the tfhd gives a base data offset";
    const Inspection onlyFirstRun{true, 1, true, firstRun, firstRun};
    const Inspection none{true, 1, true, 0, 0};
    const struct {
        const char* name;
        size_t at;
        uint32_t value;
        Inspection expected;
    } cases[] = {
        {"trun count beyond its entries", trun + 12, 0x7FFFFFFF, onlyFirstRun},
        {"trun count beyond 32-bit signed", trun + 12, 0xFFFFFFFF, onlyFirstRun},
        {"trun data offset past the end of file", trun + 16, 0x7FFFFFFF, none},
        {"trun data offset before the start of file", secondTrun + 16, 0x80000000, onlyFirstRun},
        {"sample size past the end of file", trun + 20, 0xFFFFFFF0, none},
        {"base data offset past the end of file", tfhd + 16, 0xFFFFFFFF, none},
        {"tfhd cut short", tfhd, 12, none},
        {"tfhd of no track", tfhd + 12, 77, {true, 1, true, whole.samples - firstRun, whole.samples - firstRun}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string f = s_file;
        Put32(f, c.at, c.value);
        EXPECT_EQ(Inspect(f), c.expected);
        EXPECT_EQ(Inspect(f, 3), c.expected);
    }
}

// A run with no per-sample fields takes its size from the tfhd: a count that lies is
// cut to the samples of that size the file can hold, and nothing loops over the rest.
TEST_F(DamagedFragment, RunOfDefaultSizesIsBoundedByTheFile)
{
    std::string f = s_file;
    const size_t tfhd = BoxAt(f, "tfhd"), trun = BoxAt(f, "trun");
    ASSERT_EQ(Get32(f, tfhd + 8) & 0x10, 0x10u) << "the tfhd gives a default sample size";
    const uint32_t defaultSize = Get32(f, tfhd + 28);
    const uint64_t dataOffset = Get32(f, tfhd + 20) + uint64_t(Get32(f, trun + 16));
    Put32(f, trun + 8, 0x001);
    Put32(f, trun + 12, 0xFFFFFFFF);
    const int fit = static_cast<int>((f.size() - dataOffset) / defaultSize);
    EXPECT_EQ(Inspect(f), (Inspection{true, 1, true, fit, fit}));
}

TEST_F(DamagedFragment, FileCutInsideTheLastMediaKeepsTheSamplesBeforeTheCut)
{
    const Inspection whole = Inspect(s_file);
    std::string f = s_file;
    f.resize(f.size() - 300);
    const Inspection cut = Inspect(f);
    EXPECT_TRUE(cut.opened);
    EXPECT_LT(cut.samples, whole.samples);
    EXPECT_GT(cut.samples, whole.samples - 10);
    EXPECT_EQ(cut.readable, cut.samples);
}

} // namespace
