#include "library/info_cells.h"
#include "library/media_probe.h"

#include "fixtures.h"
#include "temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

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
    brief.seconds = 0.5;
    const ReadableCase cases[] = {
        {"stereo.mp4", stereo, 44100, 1024, "44100 Hz", "2 (Stereo)", "00:00:03"},
        // FAAD2 decodes mono as two channels (parametric stereo may be implicit) and says so.
        {"mono22k.mp4", mono22k, 22050, 1024, "22050 Hz", "2 (Stereo)", "00:00:30"},
        // Without SBR signalling FAAD2 upsamples AAC-LC at 24000 Hz or below: twice the
        // rate and twice the frame, so the duration stays the true one.
        {"implicit-sbr.mp4", mono22k, 44100, 2048, "44100 Hz", "2 (Stereo)", "00:00:30", DropSbrSignalling},
        {"six.mp4", six, 48000, 1024, "48000 Hz", "6", "00:00:02"},
        // Channel configuration 7 is 7.1: eight channels, not seven.
        {"seven-one.mp4", sevenOne, 48000, 1024, "48000 Hz", "8", "00:00:02"},
        {"video.mp4", withVideo, 44100, 1024, "44100 Hz", "2 (Stereo)", "00:00:03"},
        {"brief.mp4", brief, 44100, 1024, "44100 Hz", "2 (Stereo)", ""},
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
        const uint32_t channels = c.fixture.channels == 1 ? 2 : c.fixture.channels;
        EXPECT_EQ(entry.channels, channels);
        EXPECT_EQ(entry.totalSamples, uint64_t(c.frameLength - 1) * frames * channels);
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

    for (const char* name : {"video-only.mp4", "no-channels.mp4", "text.mp4", "empty.mp4", "missing.mp4", "."}) {
        SCOPED_TRACE(name);
        FileEntry entry;
        const InfoCells cells = FillInfoCells(dir / name, entry);
        EXPECT_NE(entry.unreadable, 0);
        EXPECT_TRUE(cells.unknown);
        EXPECT_EQ(cells.duration + cells.frequency + cells.channel, "");
        EXPECT_EQ(entry.durationSec, 0.0) << "adds nothing to the list's total duration";
    }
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

} // namespace
