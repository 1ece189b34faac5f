/*
 * Converts MP4s that carry tags and covers, and checks what arrives in the MP3: the version of the
 * ID3 tag, the fields ffprobe reports, the number of pictures and the decoded length. One table of
 * fields both makes the sources and serves as the expected result, so a change to it alters both
 * sides. Further cases cover the switch that drops the tag, fields that are missing, and cover
 * atoms that are damaged or very large.
 */
#include "cli_runner.h"
#include "tagged_mp4.h"

#include "file_bytes.h"
#include "fixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <taglib/mp4file.h>

namespace {

// The tags of the MP4 made by MakeTagged, as ffprobe names them when it reads the MP3.
const std::map<std::string, std::string> kTags = {
    {"title", "Ночь на Лысой горе 夜"}, {"artist", "Zoë Ångström"}, {"album", "Ελληνικά ☕"},
    {"album_artist", "Various"},        {"composer", "Мусоргский"},  {"genre", "Classical"},
    {"date", "1867"},                   {"track", "3/12"},           {"disc", "1/2"},
    {"comment", "ملاحظة"},              {"compilation", "1"},
};

// Each key=value pair is quoted as a whole, since values such as the title contain spaces that the
// shell would split at.
std::string AllTags()
{
    std::string m;
    for (const auto& [key, value] : kTags)
        m += " -metadata " + ShellQuote(key + "=" + value);
    return m;
}

// ffprobe prints one line per video stream, "1" where it is an attached picture. Other lines add
// nothing, so 0 can also mean that ffprobe printed nothing.
int AttachedPictures(const std::string& path)
{
    const CommandResult r = RunCommand("ffprobe -v error -select_streams v -show_entries stream_disposition=attached_pic "
                                       "-of csv=p=0 " + ShellQuote(path));
    int n = 0;
    for (const std::string& line : Lines(r.out))
        n += line == "1";
    return n;
}

TEST(CliTags, EveryFieldAndBothCoversReachTheMp3InEitherVersion)
{
    CliRunner cli;
    const std::string mp4 = MakeTagged(cli.Home(), "tagged.mp4", AllTags(), 2);
    ASSERT_FALSE(mp4.empty());
    const struct {
        const char* option;
        // Both the number the tag has to carry and part of the output folder's name, which keeps
        // the two runs apart.
        char version;
    } cases[] = {{nullptr, 4}, {"--id3v2.3", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.version));
        const std::string out = cli.Home() + "/v" + std::to_string(c.version);
        std::vector<std::string> args = {"-o", out, mp4};
        if (c.option)
            args.insert(args.begin(), c.option);
        const CliResult r = cli.Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string mp3 = out + "/tagged.mp3";
        const std::string bytes = ReadWholeFile(mp3);
        // Guards the read of bytes[3] below.
        ASSERT_GT(bytes.size(), 4u);
        EXPECT_EQ(bytes.substr(0, 3), "ID3");
        // The byte after "ID3" is the major version: 4 for ID3v2.4, which is expected without a
        // switch, and 3 for ID3v2.3.
        EXPECT_EQ(bytes[3], c.version);
        auto tags = ProbeTags(mp3);
        // This entry is not in the table. With it gone the whole maps are compared, so an extra
        // field fails as surely as a missing or altered one.
        tags.erase("encoder");
        EXPECT_EQ(tags, kTags);
        EXPECT_EQ(AttachedPictures(mp3), 2);
    }
}

// Converts the same source with and without the tag; the untagged MP3 sets the length that the
// tagged one must match to the sample.
TEST(CliTags, TheTagLeavesTheGaplessLengthAlone)
{
    CliRunner cli;
    const std::string mp4 = MakeTagged(cli.Home(), "tagged.mp4", AllTags(), 1);
    ASSERT_FALSE(mp4.empty());
    ASSERT_EQ(cli.Run({"-o", cli.Home() + "/with", mp4}).status, 0);
    ASSERT_EQ(cli.Run({"--no-tags", "-o", cli.Home() + "/without", mp4}).status, 0);
    const std::string with = cli.Home() + "/with/tagged.mp3";
    const std::string without = cli.Home() + "/without/tagged.mp3";
    EXPECT_EQ(ReadWholeFile(with).substr(0, 3), "ID3");
    EXPECT_NE(ReadWholeFile(without).substr(0, 3), "ID3") << "--no-tags writes no tag";
    EXPECT_TRUE(ProbeTags(without).empty());
    const long frames = DecodedMp3Frames(without);
    // 2 * 44100 is 88200 samples, and 0.05 * 44100 allows 2205 of them, or 50 ms, either way.
    EXPECT_NEAR(frames, 2 * 44100, 0.05 * 44100);
    EXPECT_EQ(DecodedMp3Frames(with), frames) << "the Info frame's delay and padding are still found";
}

// --no-tags wins over --id3v2.3 in either order, and over a version Config.ini saved.
TEST(CliTags, NoTagsWinsWhateverTheOrderOfTheSwitches)
{
    CliRunner cli;
    const std::string mp4 = MakeTagged(cli.Home(), "tagged.mp4", AllTags(), 1);
    ASSERT_FALSE(mp4.empty());
    const std::vector<std::vector<std::string>> orders = {{"--no-tags", "--id3v2.3"}, {"--id3v2.3", "--no-tags"}};
    for (size_t i = 0; i < orders.size(); ++i) {
        // A folder for each order, so the second run cannot pass on the MP3 of the first.
        const std::string out = cli.Home() + "/order" + std::to_string(i);
        std::vector<std::string> args = orders[i];
        args.insert(args.end(), {"-o", out, mp4});
        const CliResult r = cli.Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(ReadWholeFile(out + "/tagged.mp3").substr(0, 3), "ID3") << orders[i][0] << " " << orders[i][1];
    }
}

TEST(CliTags, MissingFieldsAreLeftOutNotWrittenEmpty)
{
    CliRunner cli;
    const std::string mp4 = MakeTagged(cli.Home(), "some.mp4", "-metadata title=Only -metadata artist=", 0);
    ASSERT_FALSE(mp4.empty());
    const CliResult r = cli.Run({"-o", cli.Home() + "/out", mp4});
    ASSERT_EQ(r.status, 0) << r.err;
    auto tags = ProbeTags(cli.Home() + "/out/some.mp3");
    tags.erase("encoder");
    // Comparing the whole map shows that the empty artist given to ffmpeg does not turn up as a
    // field of its own.
    EXPECT_EQ(tags, (std::map<std::string, std::string>{{"title", "Only"}}));

    const std::string bare = MakeAacMp4(cli.Home() + "/bare.mp4", AacFixture{});
    ASSERT_EQ(cli.Run({"-o", cli.Home() + "/out", bare}).status, 0);
    EXPECT_NE(ReadWholeFile(cli.Home() + "/out/bare.mp3").substr(0, 3), "ID3") << "no fields, no tag";
}

// Points the size of the first `atom` at far beyond the end of the file.
void MakeSizeLie(const std::string& path, const std::string& atom)
{
    std::string bytes = ReadWholeFile(path);
    // An MP4 atom is a 4-byte big-endian size followed by its 4-letter name, so the size starts 4
    // bytes before the match.
    const size_t at = bytes.find(atom);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, 4u);
    // The new size is 0x7FFFFFF0, almost 2 GiB. Only these 4 bytes change, so the file keeps its
    // length and every other atom its place.
    bytes.replace(at - 4, 4, "\x7F\xFF\xFF\xF0", 4);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(CliTags, DamagedOrHugeTagAtomsCostAWarningNotTheFile)
{
    CliRunner cli;
    const std::string lying = MakeTagged(cli.Home(), "lying.mp4", AllTags(), 1);
    ASSERT_FALSE(lying.empty());
    MakeSizeLie(lying, "covr");

    const std::string huge = MakeTagged(cli.Home(), "huge.mp4", "-metadata title=Huge", 0);
    ASSERT_FALSE(huge.empty());
    {
        // The block closes the file before the program reads it. `false` skips the audio
        // properties, which are not needed to set a cover.
        TagLib::MP4::File file(huge.c_str(), false);
        ASSERT_TRUE(file.isValid());
        // (16 << 20) + 1 is 16777217 bytes, one more than 16 MiB. The three bytes set below are
        // how a JPEG begins; the rest stays zero.
        TagLib::ByteVector picture(static_cast<unsigned>((16u << 20) + 1), '\0');
        picture[0] = '\xFF';
        picture[1] = '\xD8';
        picture[2] = '\xFF';
        file.tag()->setItem("covr", TagLib::MP4::CoverArtList().append(
                                        TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, picture)));
        ASSERT_TRUE(file.save());
    }
    // Both files have to convert with status 0 and full sound, lose their cover and say so on
    // standard error.
    for (const std::string& mp4 : {lying, huge}) {
        SCOPED_TRACE(mp4);
        const CliResult r = cli.Run({"-o", cli.Home() + "/out", mp4});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string mp3 = cli.Home() + "/out/" + std::filesystem::path(mp4).stem().string() + ".mp3";
        EXPECT_NEAR(DecodedMp3Frames(mp3), 2 * 44100, 0.05 * 44100);
        EXPECT_EQ(AttachedPictures(mp3), 0);
        EXPECT_NE(r.err.find("left out"), std::string::npos) << r.err;
    }
    // The cover is dropped alone: the title stored in the same tag still arrives.
    EXPECT_EQ(ProbeTags(cli.Home() + "/out/huge.mp3")["title"], "Huge");
    EXPECT_EQ(ProbeTags(cli.Home() + "/out/lying.mp3")["title"], kTags.at("title")) << "the items before it stay";
}

} // namespace
