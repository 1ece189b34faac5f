// A file that kills the reader process fails only itself (a stand-in reader that crashes
// on a marker); a file of 100,000 nested udta boxes, which would send TagLib's atom parser
// into a stack overflow, costs only its tags in the real reader.
#include "cli_runner.h"

#include "fixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string Be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A playable file whose moov (last in the file, as ffmpeg writes it) ends in a chain of
// `depth` udta boxes, each inside the one before.
bool WriteNestedBoxes(const std::string& source, const std::string& path, uint32_t depth)
{
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    size_t at = 0;
    size_t moov = std::string::npos;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
                              static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]);
        if (bytes.compare(at + 4, 4, "moov") == 0)
            moov = at;
        if (size < 8)
            return false;
        at += size;
    }
    if (moov == std::string::npos || at != bytes.size())
        return false;
    std::string chain;
    chain.reserve(size_t(depth) * 8);
    for (uint32_t level = 0; level < depth; ++level)
        chain += Be32((depth - level) * 8) + "udta";
    const uint32_t moovSize = static_cast<uint32_t>(bytes.size() - moov + chain.size());
    bytes.replace(moov, 4, Be32(moovSize));
    bytes += chain;
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
}

// The source followed by a free box that holds `marker`, near the end where the stand-in
// reader looks for it, and where it moves no chunk the sample table points at.
bool WriteMarked(const std::string& source, const std::string& path, const std::string& marker)
{
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(path, std::ios::binary) << bytes + Be32(static_cast<uint32_t>(8 + marker.size())) + "free" + marker;
    return !bytes.empty();
}

std::string Tone(const CliRunner& cli)
{
    AacFixture fixture;
    fixture.seconds = 3;
    return MakeAacMp4(cli.Home() + "/tone.mp4", fixture);
}

TEST(CliReader, AFileThatKillsTheReaderFailsOnlyItselfInAParallelBatch)
{
    CliRunner cli;
    // A copy of tonvera-cli whose reader is the stand-in.
    const std::string program = cli.Home() + "/standin/tonvera-cli";
    std::filesystem::create_directory(cli.Home() + "/standin");
    std::filesystem::copy_file(TONVERA_CLI, program);
    std::filesystem::copy_file(LAME_ENC, cli.Home() + "/standin/liblame_enc.so");
    std::filesystem::copy_file(TONVERA_READER_STANDIN, cli.Home() + "/standin/tonvera-reader");
    cli.SetProgram(program);
    const std::string in = cli.Home() + "/in";
    const std::string out = cli.Home() + "/out";
    std::filesystem::create_directories(in);
    const std::string tone = Tone(cli);
    ASSERT_FALSE(tone.empty());
    for (int i = 0; i < 11; ++i)
        std::filesystem::copy_file(tone, in + "/good" + std::to_string(i) + ".mp4");
    // Last in the list, so that every other file is started before it fails the batch.
    const std::string doomed = in + "/zz-doomed.mp4";
    ASSERT_TRUE(WriteMarked(tone, doomed, "READER-MIDWAY"));

    const CliResult r = cli.Run({"-j", "4", "-o", out, in});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("File Error: reading " + doomed +
                         " stopped the decoder (segmentation fault); the file was not converted"),
              std::string::npos)
        << r.err;
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(std::filesystem::exists(out + "/good" + std::to_string(i) + ".mp3")) << i;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_EQ(entry.path().extension(), ".mp3") << "nothing unfinished is left: " << entry.path();
    EXPECT_FALSE(std::filesystem::exists(out + "/zz-doomed.mp3"));
}

TEST(CliReader, BoxesNestedTooDeepForTheTagParserCostOnlyTheTags)
{
    CliRunner cli;
    const std::string out = cli.Home() + "/out";
    const std::string tone = Tone(cli);
    ASSERT_FALSE(tone.empty());
    const std::string nested = cli.Home() + "/nested.mp4";
    ASSERT_TRUE(WriteNestedBoxes(tone, nested, 100000));

    const CliResult r = cli.Run({"-o", out, nested});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The tags of " + nested + " cannot be read; they are left out."), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(out + "/nested.mp3"));
}

} // namespace
