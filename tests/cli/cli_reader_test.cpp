// A file that kills the reader process fails only itself: the real reader on a file of
// 60,000 nested udta boxes, which sends TagLib's atom parser into a stack overflow.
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

TEST(CliReader, AFileThatKillsTheReaderFailsOnlyItselfInAParallelBatch)
{
    CliRunner cli;
    const std::string in = cli.Home() + "/in";
    const std::string out = cli.Home() + "/out";
    std::filesystem::create_directories(in);
    AacFixture fixture;
    fixture.seconds = 3;
    const std::string tone = MakeAacMp4(cli.Home() + "/tone.mp4", fixture);
    ASSERT_FALSE(tone.empty());
    for (int i = 0; i < 11; ++i)
        std::filesystem::copy_file(tone, in + "/good" + std::to_string(i) + ".mp4");
    // Last in the list, so that every other file is started before it fails the batch.
    const std::string nested = in + "/zz-nested.mp4";
    ASSERT_TRUE(WriteNestedBoxes(tone, nested, 60000));

    const CliResult r = cli.Run({"-j", "4", "-o", out, in});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("File Error: reading " + nested +
                         " stopped the decoder (segmentation fault); the file was not converted"),
              std::string::npos)
        << r.err;
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(std::filesystem::exists(out + "/good" + std::to_string(i) + ".mp3")) << i;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_EQ(entry.path().extension(), ".mp3") << "nothing unfinished is left: " << entry.path();
    EXPECT_FALSE(std::filesystem::exists(out + "/zz-nested.mp3"));

    // Without tags, TagLib never reads the file, and it converts.
    const CliResult untagged = cli.Run({"--no-tags", "-o", out, nested});
    EXPECT_EQ(untagged.status, 0) << untagged.err;
    EXPECT_TRUE(std::filesystem::exists(out + "/zz-nested.mp3"));
}

} // namespace
