#include "batch/batch_builder.h"

#include "platform/folders.h"
#include "platform/message_queue.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchBuilder, DestinationKeepsTheNameUpToItsLastDot)
{
    EXPECT_EQ(DestinationFor("/out/", "song.mp4"), "/out/song.mp3");
    EXPECT_EQ(DestinationFor("/out/", "live.at.home.m4a"), "/out/live.at.home.mp3");
    EXPECT_EQ(DestinationFor("/out/", "noext"), "/out/mp3");
    EXPECT_EQ(DestinationFor("/out", "song.mp4"), "/outsong.mp3") << "the folder text is used as it stands";
}

FileEntry Entry(uint32_t rate, uint32_t channels, uint64_t samples, bool unreadable = false)
{
    FileEntry e;
    e.unreadable = unreadable;
    e.sampleRate = rate;
    e.channels = channels;
    e.totalSamples = samples;
    return e;
}

TEST(BatchBuilder, OneTaskPerReadableFileInListOrder)
{
    TempDir dir;
    EncoderSettings settings;
    settings.DesDir = dir / "new/out/";
    settings.LameChannel = 1;
    settings.Freq = 5; // 22050 Hz
    const std::vector<ListedFile> files = {
        {"/music/", "one.mp4", Entry(44100, 2, 1000001)},
        {"/music/", "bad.mp4", Entry(0, 0, 0, true)},
        {"/other/", "two.m4a", Entry(22050, 1, 500)},
        {"/music/", "worse.mp4", Entry(44100, 2, 10, true)},
        {"/music/", "three.x.mp4", Entry(48000, 6, 600)},
    };
    auto prog = std::make_shared<CConvProg>(nullptr, std::make_shared<MessageQueue>([](Message&) {}));

    EXPECT_EQ(BuildBatch(*prog, files, settings), 3u);

    EXPECT_TRUE(IsFolder(settings.DesDir)) << "the missing output folder is created";
    ASSERT_EQ(prog->m_tasks.size(), 3u);
    const struct {
        const char* source;
        const char* name;
        uint32_t sourceRate, sourceChannels;
        uint64_t samples;
    } expected[] = {
        {"/music/one.mp4", "one.mp3", 44100, 2, 250000},
        {"/other/two.m4a", "two.mp3", 22050, 1, 500},
        {"/music/three.x.mp4", "three.x.mp3", 48000, 6, 45},
    };
    uint64_t total = 0;
    for (size_t i = 0; i < 3; ++i) {
        const CConversionTask& t = prog->m_tasks[i];
        EXPECT_EQ(t.m_source, expected[i].source);
        EXPECT_EQ(t.m_destination, settings.DesDir + expected[i].name);
        EXPECT_EQ(t.m_sourceRate, expected[i].sourceRate);
        EXPECT_EQ(t.m_sourceChannels, expected[i].sourceChannels);
        EXPECT_EQ(t.m_channels, 1u);
        EXPECT_EQ(t.m_rate, 22050u);
        EXPECT_EQ(t.m_totalSamples, expected[i].samples);
        EXPECT_FALSE(t.m_decoding);
        EXPECT_FALSE(t.m_processing);
        total += t.m_totalSamples;
    }
    EXPECT_EQ(prog->m_overallTotal.load(), total);
}

} // namespace
