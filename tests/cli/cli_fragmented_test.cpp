/*
 * Builds fragmented MP4s with ffmpeg, converts each with the command line program and compares the
 * decoded length of the MP3 with the length generated. The rate and duration in the ffmpeg command
 * have to agree with the constants the check uses.
 */
#include "cli_runner.h"

#include "fixtures.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 3.0;
constexpr long kMp3Frame = 1152;

// Returns an empty string when ffmpeg fails, which the caller asserts on. `options` goes in
// unquoted so that it can hold several switches.
std::string MakeFragmented(const std::string& path, const std::string& options)
{
    const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y "
                            "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
                            "-f lavfi -i testsrc=size=32x24:rate=10:duration=3 -c:v mpeg4 -c:a aac -b:a 64k " +
                            options + " -f mp4 " + ShellQuote(path) + " 2>&1";
    return RunCommand(cmd).status == 0 ? path : std::string();
}

// Fragmented sources convert to their whole length: the samples of every fragment, and
// of the moov where the first fragment's samples sit there.
TEST(CliFragmented, ConvertsEveryFragmentToTheEnd)
{
    CliRunner cli;
    const struct {
        const char* name;
        const char* options;
    } cases[] = {
        {"empty moov", "-movflags frag_keyframe+empty_moov -frag_duration 500000"},
        {"first samples in moov", "-movflags frag_keyframe -frag_duration 1000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mp4 = MakeFragmented(cli.Home() + "/" + c.name + ".mp4", c.options);
        ASSERT_FALSE(mp4.empty());
        const CliResult r = cli.Run({"-o", cli.Home() + "/out", mp4});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string mp3 = cli.Home() + "/out/" + c.name + ".mp3";
        EXPECT_EQ(r.out, mp3 + "\n");
        const long frames = DecodedMp3Frames(mp3);
        // 3.0 * 44100 gives 132300 samples, so 131148 to 133452 pass; losing a half-second
        // fragment (22050 samples) would fail.
        EXPECT_LE(std::labs(frames - static_cast<long>(kSeconds * kRate)), kMp3Frame) << frames;
    }
}

} // namespace
