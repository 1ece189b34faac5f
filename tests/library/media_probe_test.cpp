#include "library/info_cells.h"
#include "library/media_probe.h"
#include "reader/probe.h"

#include "book_fixture.h"
#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"
#include "tiny_mp4.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The reader's probe run in this process, on bytes held in memory.
bool ProbeMediaBytes(std::span<const uint8_t> bytes, FileEntry& entry, ProbeStatus* status = nullptr)
{
    return ApplyProbeRecord(ProbeMp4Bytes(bytes), entry, status);
}

long FramesByFfprobe(const std::string& path)
{
    const std::string info = ProbeAudioStream(path);
    const size_t at = info.find("nb_frames=");
    return at == std::string::npos ? -1 : std::stol(info.substr(at + 10));
}

// Where the AudioSpecificConfig of the file's first esds starts, or npos.
size_t AscOffset(const std::string& bytes)
{
    size_t at = bytes.find("esds");
    at = at == std::string::npos ? at : bytes.find('\x05', at); // DecoderSpecificInfo
    if (at == std::string::npos)
        return at;
    ++at;
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0x80)
        ++at;
    return at + 1 < bytes.size() ? at + 1 : std::string::npos; // past the length byte
}

// Rewrites bytes of the AudioSpecificConfig in place (its length stays).
bool PatchAsc(const std::string& path, void (*patch)(std::string& bytes, size_t asc))
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t asc = AscOffset(bytes);
    if (asc == std::string::npos || asc + 5 > bytes.size())
        return false;
    patch(bytes, asc);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

void ZeroChannelConfiguration(std::string& bytes, size_t asc)
{
    bytes[asc + 1] = static_cast<char>(bytes[asc + 1] & 0x87);
}

// ffmpeg signals "no SBR" explicitly after the two core bytes; other encoders write the
// core bytes only, which leaves SBR implicit.
void DropSbrSignalling(std::string& bytes, size_t asc)
{
    bytes.replace(asc + 2, 3, 3, '\0');
}

struct ReadableCase {
    const char* name;
    AacFixture fixture;
    uint32_t rate;        // what the decoder will put out
    unsigned frameLength; // decoded samples per channel per AAC frame
    const char* frequency;
    const char* channel;
    const char* duration;
    void (*patch)(std::string&, size_t) = nullptr;
};

TEST(MediaProbe, FiguresOfReadableFiles)
{
    TempDir dir;
    AacFixture stereo;
    stereo.seconds = 3;
    AacFixture mono22k;
    mono22k.seconds = 30;
    mono22k.rate = 22050;
    mono22k.channels = 1;
    mono22k.kbps = 48;
    AacFixture six;
    six.seconds = 2;
    six.rate = 48000;
    six.channels = 6;
    six.kbps = 256;
    AacFixture sevenOne = six;
    sevenOne.channels = 8;
    AacFixture withVideo = stereo;
    withVideo.withVideo = true;
    AacFixture brief = stereo;
    brief.seconds = 0.3;
    AacFixture minute = mono22k;
    minute.seconds = 60;
    AacFixture fiveMinutes = mono22k;
    fiveMinutes.seconds = 300;
    AacFixture stereo45 = stereo;
    stereo45.seconds = 45;
    const ReadableCase cases[] = {
        {"stereo.mp4", stereo, 44100, 1024, "44100 Hz", "2 (Stereo)", "00:00:03"},
        // FAAD2 decodes mono as two channels; the configuration and the first frames
        // (no parametric stereo) say it is mono.
        {"mono22k.mp4", mono22k, 22050, 1024, "22050 Hz", "1 (Mono)", "00:00:30"},
        // Without SBR signalling FAAD2 upsamples AAC-LC at 24000 Hz or below: twice the
        // rate and twice the frame, so the duration stays the true one.
        {"implicit-sbr.mp4", mono22k, 44100, 2048, "44100 Hz", "1 (Mono)", "00:00:30", DropSbrSignalling},
        {"six.mp4", six, 48000, 1024, "48000 Hz", "6", "00:00:02"},
        // Channel configuration 7 is 7.1: eight channels, not seven.
        {"seven-one.mp4", sevenOne, 48000, 1024, "48000 Hz", "8", "00:00:02"},
        {"video.mp4", withVideo, 44100, 1024, "44100 Hz", "2 (Stereo)", "00:00:03"},
        {"brief.mp4", brief, 44100, 1024, "44100 Hz", "2 (Stereo)", ""},
        // Whole seconds show as themselves: one sample short per frame made them one less.
        {"45s.mp4", stereo45, 44100, 1024, "44100 Hz", "2 (Stereo)", "00:00:45"},
        {"60s.mp4", minute, 22050, 1024, "22050 Hz", "1 (Mono)", "00:01:00"},
        {"300s.mp4", fiveMinutes, 22050, 1024, "22050 Hz", "1 (Mono)", "00:05:00"},
    };
    for (const ReadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeAacMp4(dir / c.name, c.fixture);
        ASSERT_FALSE(path.empty());
        if (c.patch) {
            ASSERT_TRUE(PatchAsc(path, c.patch));
        }
        const long frames = FramesByFfprobe(path);
        ASSERT_GT(frames, 0);

        FileEntry entry;
        const InfoCells cells = FillInfoCells(path, entry);
        EXPECT_EQ(entry.unreadable, 0);
        EXPECT_FALSE(cells.unknown);
        EXPECT_EQ(entry.sampleRate, c.rate);
        const uint32_t channels = c.fixture.channels;
        EXPECT_EQ(entry.channels, channels);
        EXPECT_EQ(entry.totalSamples, uint64_t(c.frameLength) * (frames - 1) * channels);
        EXPECT_DOUBLE_EQ(entry.durationSec, double(entry.totalSamples) / c.rate / channels);
        EXPECT_EQ(cells.frequency, c.frequency);
        EXPECT_EQ(cells.channel, c.channel);
        EXPECT_EQ(cells.duration, c.duration);
    }
}

TEST(MediaProbe, UnreadableFilesAreUnknownWithEmptyCells)
{
    TempDir dir;
    AacFixture videoOnly;
    videoOnly.videoOnly = true;
    ASSERT_FALSE(MakeAacMp4(dir / "video-only.mp4", videoOnly).empty());
    ASSERT_FALSE(MakeAacMp4(dir / "no-channels.mp4", AacFixture{}).empty());
    ASSERT_TRUE(PatchAsc(dir / "no-channels.mp4", ZeroChannelConfiguration));
    std::ofstream(dir / "text.mp4") << "not a container at all";
    std::ofstream(dir / "empty.mp4");
    AacFixture lowest;
    lowest.rate = 7350;
    lowest.kbps = 16;
    ASSERT_FALSE(MakeAacMp4(dir / "7350.mp4", lowest).empty());
    // Two chunk runs for the same first chunk (the second entry's first chunk is at 28).
    TinyMp4 runs;
    runs.chunks = {1, 3};
    std::string damaged = BuildTinyMp4(runs);
    PatchField32(damaged, "stsc", 28, 1);
    std::ofstream(dir / "same-first-chunk.mp4", std::ios::binary) << damaged;
    // A sparse 6 GB file whose moov claims all of it.
    {
        std::ofstream huge(dir / "huge-moov.mp4", std::ios::binary);
        huge << std::string("\0\0\0\x10" "ftypisom\0\0\0\0", 16) << std::string("\0\0\0\x01" "moov", 8);
        const uint64_t claimed = (uint64_t(6) << 30) - 16;
        for (int shift = 56; shift >= 0; shift -= 8)
            huge.put(static_cast<char>(claimed >> shift));
    }
    std::filesystem::resize_file(dir / "huge-moov.mp4", uint64_t(6) << 30);

    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"video-only.mp4", "no AAC track"},
        {"no-channels.mp4", "an AAC configuration the decoder does not support"},
        {"7350.mp4", "an AAC configuration the decoder does not support"},
        {"text.mp4", "not an MP4 file"},
        {"empty.mp4", "not an MP4 file"},
        {"same-first-chunk.mp4", "an AAC track whose sample table is damaged"},
        {"huge-moov.mp4", "a movie box too large to be read"},
        {"missing.mp4", "No such file or directory"},
        {".", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileEntry entry;
        ProbeStatus status;
        const InfoCells cells = FillInfoCells(dir / c.name, entry, nullptr, &status);
        EXPECT_NE(entry.unreadable, 0);
        EXPECT_TRUE(cells.unknown);
        EXPECT_EQ(cells.duration + cells.frequency + cells.channel, "");
        EXPECT_EQ(entry.durationSec, 0.0) << "adds nothing to the list's total duration";
        EXPECT_EQ(ProbeFailureText(status), c.reason);
    }
}

// A FIFO would block the open until a writer comes, a device would stream without end:
// both are refused before a byte is read. The probes run in a child that an alarm ends,
// so a hang fails the test instead of stopping the suite.
TEST(MediaProbe, SpecialFilesAreUnreadableAtOnce)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/urandom", (dir / "random.mp4").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.mp4").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "folder.mp4").c_str(), 0700), 0);
    for (const char* name : {"fifo.mp4", "random.mp4", "zero.mp4", "folder.mp4"}) {
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(60);
            FileEntry entry;
            ProbeStatus status;
            FillInfoCells(dir / name, entry, nullptr, &status);
            _exit(entry.unreadable && ProbeFailureText(status) == "not a regular file" ? 0 : 1);
        }
        int code = 0;
        waitpid(pid, &code, 0);
        EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << name;
    }
}

// A file of many tiny boxes in front of its movie: the walk passes all of them, and a
// raised stop flag ends it at its next read.
TEST(MediaProbe, ARaisedStopEndsTheWalkThroughTheBoxes)
{
    TempDir dir;
    const std::string source = MakeAacMp4(dir / "tone.mp4", AacFixture{});
    ASSERT_FALSE(source.empty());
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += std::string("\0\0\0\x08" "free", 8);
    {
        std::ifstream in(source, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    const std::string boxes = dir / "boxes.mp4";
    std::ofstream(boxes, std::ios::binary) << bytes;

    FileEntry walked;
    EXPECT_TRUE(ProbeMediaFile(boxes, walked));
    EXPECT_GT(walked.totalSamples, 0u);

    std::atomic<bool> stop{true};
    FileEntry stopped;
    ProbeStatus status;
    EXPECT_FALSE(ProbeMediaFile(boxes, stopped, &stop, &status));
    EXPECT_NE(stopped.unreadable, 0);
    EXPECT_EQ(status.failure, ProbeFailure::kStopped);
}

TEST(MediaProbe, BytesInMemoryProbeAsTheFileDoes)
{
    TempDir dir;
    const std::string path = MakeAacMp4(dir / "tone.mp4", AacFixture{});
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    FileEntry fromFile, fromBytes;
    ASSERT_TRUE(ProbeMediaFile(path, fromFile));
    ASSERT_TRUE(ProbeMediaBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, fromBytes));
    EXPECT_EQ(fromBytes.sampleRate, fromFile.sampleRate);
    EXPECT_EQ(fromBytes.channels, fromFile.channels);
    EXPECT_EQ(fromBytes.totalSamples, fromFile.totalSamples);

    FileEntry cut;
    ProbeStatus status;
    EXPECT_FALSE(ProbeMediaBytes({reinterpret_cast<const uint8_t*>(bytes.data()), 16}, cut, &status));
    EXPECT_EQ(ProbeFailureText(status), "not an MP4 file");
}

TEST(MediaProbe, ProbingNeverChangesTheFile)
{
    TempDir dir;
    const std::string path = MakeAacMp4(dir / "keep.mp4", AacFixture{});
    ASSERT_FALSE(path.empty());
    std::ifstream before(path, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(before)), {});
    FileEntry entry;
    EXPECT_TRUE(ProbeMediaFile(path, entry));
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), original);
}

// The chapters travel from the reader process to the listed file, mended there and
// within the record's bounds however long the list and its titles are.
TEST(MediaProbe, ABooksChaptersCrossFromTheReaderProcess)
{
    TempDir dir;
    BookFixture fixture;
    fixture.seconds = 12;
    std::string longTitle;
    for (int i = 0; i < 550; ++i)
        longTitle += "Ж";
    for (int i = 0; i < 5000; ++i)
        fixture.chapters.push_back({2 * i, i == 1 ? "第二章 🎧" : longTitle});
    const std::string path = MakeBookMp4(dir / "long.m4b", fixture);
    ASSERT_FALSE(path.empty());
    FileEntry entry;
    ProbeStatus status;
    std::vector<reader::Chapter> chapters;
    ASSERT_TRUE(ProbeMediaFile(path, entry, nullptr, &status, &chapters)) << ProbeFailureText(status);
    ASSERT_EQ(chapters.size(), reader::kMostChapters);
    EXPECT_EQ(chapters[1].start, 88u);
    EXPECT_EQ(chapters[1].title, "第二章 🎧");
    EXPECT_EQ(chapters[4095].start, 4095u * 2 * 441 / 10);
    EXPECT_EQ(chapters[0].title, longTitle.substr(0, reader::kLargestChapterTitle)) << "cut between two characters";

    BookFixture small;
    small.chapters = {{0, "Один"}, {1500, "Два"}};
    std::string damaged = ReadWholeFile(MakeBookMp4(dir / "small.m4b", small));
    ASSERT_TRUE(RenameBox(damaged, "tref", "free"));
    damaged[BoxPayload(damaged, "chpl") + 8] = '\x60'; // far more entries than the box holds
    WriteWholeFile(dir / "damaged.m4b", damaged);
    ASSERT_TRUE(ProbeMediaFile(dir / "damaged.m4b", entry, nullptr, &status, &chapters));
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].start, 66150u);
    EXPECT_EQ(chapters[1].title, "Два");
}

} // namespace
