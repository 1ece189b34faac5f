/*
 * Converts generated MP4 files with tonvera-cli and examines the MP3s themselves, not just the
 * exit status. Each test makes its sources in a CliRunner's home folder, runs the program and
 * compares the listed paths with the expected ones. The sound is then checked in three ways: the
 * stream properties that a probe reports, the channel mode in the raw frame headers, and the
 * loudness and length of the decoded samples. The last tests cover how inputs are collected from
 * folders, how repeated files are handled and what the quiet option leaves on standard error.
 */
#include "cli_runner.h"

#include "fixtures.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

namespace {

// Returns the value of a key=value line, or an empty string when the key is missing. The search
// starts with a line break so that a key cannot match the end of a longer one; callers put "\n"
// before the probe text so that its first line can match too.
std::string Field(const std::string& probe, const std::string& key)
{
    const size_t at = probe.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    // Skips the line break, the key and the equals sign. In "\nchannels=2\n" at is 0 and the key
    // has 8 characters, so start is 10, the position of the 2.
    const size_t start = at + key.size() + 2;
    return probe.substr(start, probe.find('\n', start) - start);
}

TEST(CliConvert, FilesOfEveryKindBecomeMp3sListedOnStandardOutput)
{
    CliRunner cli;
    const std::string in = cli.Home() + "/in";
    const std::string out = cli.Home() + "/out";
    std::filesystem::create_directories(in);
    AacFixture stereo;
    AacFixture mono;
    mono.rate = 22050;
    mono.channels = 1;
    mono.kbps = 48;
    AacFixture six;
    six.rate = 48000;
    six.channels = 6;
    six.kbps = 256;
    AacFixture video;
    video.withVideo = true;
    // rate and channels are what the MP3 should have, not the source: the six-channel file goes in
    // at 48000 Hz and is expected out at 44100 Hz with 2 channels.
    const struct {
        const char* name;
        AacFixture fixture;
        const char* mp3;
        int rate, channels;
    } cases[] = {
        {"stereo 44100.mp4", stereo, "stereo 44100.mp3", 44100, 2},
        // FAAD2 gives mono AAC as two channels; automatic mode keeps it mono.
        {"mono.mp4", mono, "mono.mp3", 22050, 1},
        {"six channels.mp4", six, "six channels.mp3", 44100, 2},
        {"with video.mp4", video, "with video.mp3", 44100, 2},
        {"Größe café ñ.mp4", stereo, "Größe café ñ.mp3", 44100, 2},
        {"live.at.home.mp4", stereo, "live.at.home.mp3", 44100, 2},
    };
    // One file at a time: the paths come in command-line order.
    std::vector<std::string> args = {"-o", out, "-j", "1"};
    std::string expectedOut;
    for (const auto& c : cases) {
        ASSERT_FALSE(MakeAacMp4(in + "/" + c.name, c.fixture).empty()) << c.name;
        args.push_back(in + "/" + c.name);
        // Grows in the same loop as args, so the expected list follows the command line by
        // construction.
        expectedOut += out + "/" + c.mp3 + "\n";
    }

    const CliResult r = cli.Run(args);

    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expectedOut) << "command-line order, nothing else";
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no colours when standard error is a file";
    EXPECT_NE(r.err.find("Finished converting, all done"), std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mp3 = out + "/" + c.mp3;
        const std::string probe = "\n" + ProbeAudioStream(mp3);
        EXPECT_EQ(Field(probe, "codec_name"), "mp3");
        EXPECT_EQ(Field(probe, "sample_rate"), std::to_string(c.rate));
        EXPECT_EQ(Field(probe, "channels"), std::to_string(c.channels));
        // The same for all cases, although the sources are encoded at different bit rates, from 48
        // kbps for mono to 256 for six channels.
        EXPECT_EQ(Field(probe, "bit_rate"), "128000");
        const long frames = DecodedMp3Frames(mp3);
        // Allows 5 % of a second, 2205 frames at 44100 Hz, since MP3 encoders add delay and
        // padding and an MPEG-1 frame holds 1152 samples.
        EXPECT_LT(std::fabs(frames - c.fixture.seconds * c.rate), 0.05 * c.rate) << frames;
    }
}

// The channel modes (0 stereo, 1 joint stereo, 2 dual channel, 3 mono) of every frame
// header of an MPEG-1 Layer III file without tags; empty when a header is broken.
std::set<int> FrameModes(const std::string& path)
{
    // The zeros in both tables mark indexes that give no usable value; the loop treats them as a
    // broken header.
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::set<int> modes;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        // The cast matters where char is signed: 0xFF would otherwise be read as -1 and never
        // equal 0xFF.
        const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        const int kbps = kKbps[b(2) >> 4];
        const int rate = kRates[(b(2) >> 2) & 3];
        // The mask leaves out the lowest bit, which only tells whether a checksum follows.
        // Refusing zero here also keeps the step below from dividing by zero or staying on the
        // same frame for ever.
        if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA || kbps == 0 || rate == 0)
            return {};
        modes.insert(b(3) >> 6);
        // Steps to the next header by the frame length in bytes, rounded down, plus one when the
        // padding bit is set. For 128 kbps at 44100 Hz that is 417 or 418. One wrong step lands on
        // bytes that are no header and empties the result.
        at += 144000 * kbps / rate + ((b(2) >> 1) & 1);
    }
    return modes;
}

TEST(CliConvert, ChannelModeReachesTheFrameHeaders)
{
    CliRunner cli;
    // The default fixture gives a 44100 Hz MP3, which is MPEG-1 as FrameModes needs; at 22050 Hz
    // the headers would be MPEG-2 and be refused.
    const std::string mp4 = MakeAacMp4(cli.Home() + "/tone.mp4", AacFixture{});
    ASSERT_FALSE(mp4.empty());
    const struct {
        const char* mode;
        int frameMode;
    } cases[] = {{"stereo", 0}, {"joint", 1}, {"mono", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string out = cli.Home() + "/" + c.mode;
        const CliResult r = cli.Run({"-c", c.mode, "-o", out, mp4});
        ASSERT_EQ(r.status, 0) << r.err;
        // Comparing whole sets means that a single frame in another mode fails the test.
        EXPECT_EQ(FrameModes(out + "/tone.mp3"), std::set<int>{c.frameMode});
    }
}

// Signed 16-bit mono samples of an audio file as ffmpeg decodes it.
std::vector<int16_t> DecodedMono(const std::string& path)
{
    // Mixing down to one channel lets the mono and the stereo case be compared with the same code.
    const CommandResult r = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(path) + " -ac 1 -f s16le -");
    std::vector<int16_t> samples(r.out.size() / 2);
    std::memcpy(samples.data(), r.out.data(), samples.size() * 2);
    return samples;
}

// Root mean square of the samples from `from` up to but not including `to`. The range must not be
// empty and must lie within s, as nothing here checks it.
double Rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Automatic mode follows what the stream is, not what its samples look like: a mono
// stream gives a mono MP3 of the same sound, a stereo one with two equal channels stays
// stereo.
TEST(CliConvert, AutomaticModeKeepsMonoMonoAndEqualStereoStereo)
{
    CliRunner cli;
    const std::string in = cli.Home() + "/in";
    std::filesystem::create_directories(in);
    const struct {
        const char* name;
        int channels;
    } cases[] = {{"mono", 1}, {"equal stereo", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mp4 = in + "/" + c.name + ".mp4";
        // The sine source has one channel, so -ac 2 copies it into two equal ones: the stream is
        // stereo although its samples look mono.
        ASSERT_EQ(RunCommand("ffmpeg -nostdin -v error -f lavfi -i sine=f=1000:d=2:sample_rate=44100 -ac " +
                             std::to_string(c.channels) + " -c:a aac -b:a 96k " + ShellQuote(mp4)).status, 0);
        const std::string out = cli.Home() + "/out";
        const CliResult r = cli.Run({"-c", "auto", "-o", out, mp4});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string mp3 = out + "/" + c.name + ".mp3";
        EXPECT_EQ(Field("\n" + ProbeAudioStream(mp3), "channels"), std::to_string(c.channels));

        // A 1000 Hz tone passes the band limit nearly unchanged (its two filters take about
        // 5 %): the MP3 is about as loud as the source, and as long.
        const std::vector<int16_t> source = DecodedMono(mp4);
        const std::vector<int16_t> converted = DecodedMono(mp3);
        // Fatal, because the loudness below reads the source up to sample 44100; it also catches a
        // decode that gave nothing.
        ASSERT_GT(source.size(), 44100u);
        // 2304 samples are two MPEG-1 frames of 1152, room for the encoder's delay and padding.
        EXPECT_LT(std::labs(long(converted.size()) - long(source.size())), 2304L);
        // Measures from 0.1 s to 1 s, which leaves out the start, where encoder delay and the
        // onset of the tone would lower the value.
        const double ratio = Rms(converted, 4410, 44100) / Rms(source, 4410, 44100);
        EXPECT_NEAR(ratio, 1.0, 0.1);
    }
}

TEST(CliConvert, FoldersAreSearchedAndFilesTakenWhateverTheirName)
{
    CliRunner cli;
    const std::string in = cli.Home() + "/tree";
    std::filesystem::create_directories(in + "/b/deeper");
    AacFixture brief;
    brief.seconds = 1.0;
    // The names cover nested folders, an upper-case extension and .m4b; a.mp4 and b/a.M4A both
    // lead to a.mp3, so one of them has to be numbered.
    for (const char* name : {"b/deeper/x.m4b", "b/a.M4A", "c.mp4", "a.mp4"})
        ASSERT_FALSE(MakeAacMp4(in + "/" + name, brief).empty());
    std::ofstream(in + "/notes.txt") << "skipped without a word";
    // The same kind of content under another extension: named directly it is converted, while
    // notes.txt, merely found in the folder, is passed over.
    std::filesystem::copy_file(in + "/c.mp4", cli.Home() + "/clip.bin");

    const std::string out = cli.Home() + "/out";
    const CliResult r = cli.Run({"-o", out, cli.Home() + "/clip.bin", in});

    ASSERT_EQ(r.status, 0) << r.err;
    // Sorted because files converted at once can finish in any order. "a (2).mp3" comes before
    // "a.mp3" since a space sorts before a dot.
    EXPECT_EQ(SortedLines(r.out), (std::vector<std::string>{out + "/a (2).mp3", out + "/a.mp3", out + "/c.mp3",
                                                             out + "/clip.mp3", out + "/x.mp3"}));
    EXPECT_EQ(r.err.find("notes.txt"), std::string::npos);
}

// A file named again, or found again in a folder named too, is converted once: no
// "tagged (2).mp3".
TEST(CliConvert, AFileNamedTwiceIsConvertedOnce)
{
    CliRunner cli;
    const std::string in = cli.Home() + "/in";
    std::filesystem::create_directories(in);
    AacFixture brief;
    brief.seconds = 1.0;
    const std::string mp4 = MakeAacMp4(in + "/tagged.mp4", brief);
    ASSERT_FALSE(mp4.empty());

    const std::string out = cli.Home() + "/out";
    // The file is reached three times, twice by name and once through its folder.
    const CliResult r = cli.Run({"-o", out, "-j", "2", mp4, mp4, in});

    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out + "/tagged.mp3\n");
    EXPECT_FALSE(std::filesystem::exists(out + "/tagged (2).mp3"));
    EXPECT_NE(r.err.find(mp4 + " is listed twice: it is converted once."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Finished converting, all done"), std::string::npos) << r.err;
}

TEST(CliConvert, QuietKeepsOnlyErrors)
{
    CliRunner cli;
    const std::string mp4 = MakeAacMp4(cli.Home() + "/tone.mp4", AacFixture{});
    const CliResult ok = cli.Run({"-q", "-o", cli.Home() + "/out", mp4});
    ASSERT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
    EXPECT_EQ(ok.out, cli.Home() + "/out/tone.mp3\n");

    // A plain file where a parent folder is needed makes creating the output folder fail whatever
    // the user's rights, root included.
    std::ofstream(cli.Home() + "/file") << "in the way";
    const CliResult failed = cli.Run({"-q", "-o", cli.Home() + "/file/out", mp4});
    EXPECT_EQ(failed.status, 1);
    // The error and, on the next line, the system's reason; the end names the file.
    const std::vector<std::string> lines = Lines(failed.err);
    // Fatal because the checks below index three lines; the exact count also shows that -q let no
    // progress line through.
    ASSERT_EQ(lines.size(), 3u) << failed.err;
    EXPECT_NE(lines[0].find("Fail to create folder " + cli.Home() + "/file/out !"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" Not a directory")) << lines[1];
    EXPECT_NE(lines[2].find("Failed: " + mp4 + " (Fail to create folder"), std::string::npos) << lines[2];
}

} // namespace
