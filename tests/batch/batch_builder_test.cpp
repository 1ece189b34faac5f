/*
 * Checks how listed files and the encoder settings become conversion tasks. DestinationFor works
 * out one MP3 path from folder, name and subfolder; BuildTasks makes the tasks and reports files
 * listed again; BuildBatch puts tasks into a CConvProg, creates the folders and sets the overall
 * total. No batch is started, so the CConvProg gets no view and a queue whose handler does
 * nothing. Entry supplies figures in place of reading a file, and real files are made only where
 * their existence or identity counts.
 */
#include "batch/batch_builder.h"

#include "platform/folders.h"
#include "platform/message_queue.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

TEST(BatchBuilder, DestinationKeepsTheNameUpToItsLastDot)
{
    EXPECT_EQ(DestinationFor("/out/", "song.mp4"), "/out/song.mp3");
    EXPECT_EQ(DestinationFor("/out/", "live.at.home.m4a"), "/out/live.at.home.mp3");
    // What is kept runs up to and including the last dot, so a name without a dot keeps nothing
    // and becomes plain mp3.
    EXPECT_EQ(DestinationFor("/out/", "noext"), "/out/mp3");
}

TEST(BatchBuilder, DestinationStaysInsideAFolderTypedWithoutItsSeparator)
{
    // Joining the two as they stand would give /outsong.mp3, a file beside the folder. A folder
    // that already ends in its separator, even / itself, gets no second one.
    EXPECT_EQ(DestinationFor("/out", "song.mp4"), "/out/song.mp3");
    EXPECT_EQ(DestinationFor("/", "song.mp4"), "/song.mp3");
    EXPECT_EQ(OutputFolderOf("/music/out"), "/music/out/");
    EXPECT_EQ(OutputFolderOf("/music/out/"), "/music/out/");
}

TEST(BatchBuilder, DestinationMirrorsTheSubfolderAndNeverLeavesTheOutputFolder)
{
    // Empty, . and .. parts are dropped and not resolved: a/../../b/ gives a/b, not b, so they
    // cannot climb out of /out. Only a part that is exactly . or .. counts, so ...x stays a name.
    const struct {
        const char* subfolder;
        const char* destination;
    } cases[] = {
        {"", "/out/song.mp3"},
        {"a/b/", "/out/a/b/song.mp3"},
        {"a/b", "/out/a/b/song.mp3"},
        {"./a//b/./", "/out/a/b/song.mp3"},
        {"../../etc/", "/out/etc/song.mp3"},
        {"a/../../b/", "/out/a/b/song.mp3"},
        {"/abs/", "/out/abs/song.mp3"},
        {"..", "/out/song.mp3"},
        {"...x/", "/out/...x/song.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DestinationFor("/out", "song.mp4", c.subfolder), c.destination) << "subfolder \"" << c.subfolder << "\"";
}

// The samples figure counts all channels together, so one second of 44100 Hz stereo is 88200.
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
    // worse.mp4 has full figures but is flagged unreadable, so the flag alone is enough to leave a
    // file out.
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
    // Samples are converted to the output format and rounded down: 1000001 at 44100 Hz stereo
    // become 250000 at 22050 Hz mono (half the rate, half the channels), and 600 at 48000 Hz with
    // 6 channels become 45 (600 * 22050 / 48000 / 6 = 45.9).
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
    // The overall total is the sum in output samples, here 250000 + 500 + 45 = 250545.
    EXPECT_EQ(prog->m_overallTotal.load(), total);
}

// A file listed again, by the same path or by another that reaches it, gets no second
// task (which would write "song (2).mp3"); a copy is a file of its own.
TEST(BatchBuilder, AFileListedAgainIsConvertedOnce)
{
    TempDir dir;
    ASSERT_TRUE(CreateFolderTree(dir / "music"));
    // The temporary stream closes at the end of its statement, so the byte is written out before
    // the copy is made.
    std::ofstream(dir / "music/song.mp4") << "x";
    std::filesystem::copy_file(dir / "music/song.mp4", dir / "music/copy.mp4");
    std::filesystem::create_symlink(dir / "music/song.mp4", dir / "music/link.mp4");
    std::filesystem::create_hard_link(dir / "music/song.mp4", dir / "music/hard.mp4");
    const std::string music = dir / "music/";
    // Nothing exists here, so the file system has no identity to compare; the two spellings must
    // be matched by their paths, with ../missing/ worked out.
    const std::string missing = dir / "missing/";
    const std::vector<ListedFile> files = {
        {music, "song.mp4", Entry(44100, 2, 1000)},
        {music, "copy.mp4", Entry(44100, 2, 1000)},
        {music, "song.mp4", Entry(44100, 2, 1000)},
        {music + "./", "song.mp4", Entry(44100, 2, 1000)},
        {music, "link.mp4", Entry(44100, 2, 1000)},
        {music, "hard.mp4", Entry(44100, 2, 1000)},
        {missing, "gone.mp4", Entry(44100, 2, 1000)},
        {missing + "../missing/", "gone.mp4", Entry(44100, 2, 1000)},
    };
    EncoderSettings settings;
    settings.DesDir = dir / "out/";
    std::vector<RepeatedSource> repeated;

    const std::vector<CConversionTask> tasks = BuildTasks(files, settings, nullptr, &repeated);

    std::vector<std::string> sources;
    for (const CConversionTask& task : tasks)
        sources.push_back(task.m_source);
    // The first listing wins and keeps its place, and a missing file still gets a task.
    EXPECT_EQ(sources, (std::vector<std::string>{music + "song.mp4", music + "copy.mp4", missing + "gone.mp4"}));
    std::vector<std::string> pairs;
    for (const RepeatedSource& file : repeated)
        pairs.push_back(file.source + " = " + file.sameAs);
    // A repeat keeps its path as listed and sameAs names the first listing, so eight entries give
    // three tasks and five repeats.
    EXPECT_EQ(pairs, (std::vector<std::string>{music + "song.mp4 = " + music + "song.mp4",
                                               music + "./song.mp4 = " + music + "song.mp4",
                                               music + "link.mp4 = " + music + "song.mp4",
                                               music + "hard.mp4 = " + music + "song.mp4",
                                               missing + "../missing/gone.mp4 = " + missing + "gone.mp4"}));
    ASSERT_EQ(repeated.size(), 5u);
    // The wording depends on the paths: equal ones are "listed twice", differing ones "the same
    // file".
    EXPECT_EQ(RepeatedSourceText(repeated[0]), music + "song.mp4 is listed twice: it is converted once.");
    EXPECT_EQ(RepeatedSourceText(repeated[2]),
              music + "link.mp4 is the same file as " + music + "song.mp4: it is converted once.");
}

// Destinations follow the settings' folder tree and skipping, as tonvera-cli's --tree and
// --skip-existing do.
TEST(BatchBuilder, SubfoldersAreCreatedAndExistingMp3sAreLeftOutWhenAsked)
{
    TempDir dir;
    ASSERT_TRUE(CreateFolderTree(dir / "out/a/"));
    std::ofstream(dir / "out/a/done.mp3").put('x');
    std::ofstream(dir / "out/top.mp3").put('x');
    // The last field is the subfolder to mirror below the output folder; top.mp4 has none.
    const std::vector<ListedFile> files = {
        {"/music/a/", "done.mp4", Entry(44100, 2, 1000), "a/"},
        {"/music/a/b/", "new.mp4", Entry(44100, 2, 1000), "a/b/"},
        {"/music/", "top.mp4", Entry(44100, 2, 1000)},
    };
    struct Case {
        bool tree, skip;
        std::vector<std::string> destinations; // below out/
        std::vector<std::string> existing;
    };
    // Without the tree every MP3 goes to out/ itself, where only top.mp3 exists; the engine
    // picks " (2)" later for a name that is taken.
    const Case cases[] = {
        {false, false, {"done.mp3", "new.mp3", "top.mp3"}, {}},
        {false, true, {"done.mp3", "new.mp3"}, {"top.mp4"}},
        {true, false, {"a/done.mp3", "a/b/new.mp3", "top.mp3"}, {}},
        {true, true, {"a/b/new.mp3"}, {"done.mp4", "top.mp4"}},
    };
    // Skipping looks at the destination of the current mode. Without the tree done.mp4 goes to
    // out/done.mp3, which does not exist, so it is converted though out/a/done.mp3 is there; with
    // the tree it would go to out/a/done.mp3 and is left out.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tree " << c.tree << ", skip " << c.skip);
        EncoderSettings settings;
        settings.DesDir = dir / "out/";
        settings.KeepFolderTree = c.tree;
        settings.SkipExisting = c.skip;
        auto prog = std::make_shared<CConvProg>(nullptr, std::make_shared<MessageQueue>([](Message&) {}));
        std::vector<ExistingMp3> existing;

        const size_t added = BuildBatch(*prog, files, settings, &existing);

        std::vector<std::string> destinations, expected, existingNames;
        for (const CConversionTask& task : prog->m_tasks)
            destinations.push_back(task.m_destination);
        for (const std::string& below : c.destinations)
            expected.push_back(dir / ("out/" + below));
        for (const ExistingMp3& mp3 : existing)
            existingNames.push_back(mp3.source.substr(mp3.source.find_last_of('/') + 1));
        EXPECT_EQ(added, expected.size());
        EXPECT_EQ(destinations, expected);
        EXPECT_EQ(existingNames, c.existing);
        // The default settings leave the 1000 samples of a file as they are, so the last case,
        // with one task, totals 1000.
        EXPECT_EQ(prog->m_overallTotal.load(), 1000u * expected.size()) << "a file left out adds nothing to the total";
        EXPECT_EQ(IsFolder(dir / "out/a/b/"), c.tree) << "the subfolder is created with the tree only";
        // Left in place, the folder would already be there for the last case, and the check above
        // would pass without BuildBatch creating it.
        std::filesystem::remove_all(dir / "out/a/b");
    }
}

// HOME pointed at a temporary folder for the life of the object.
class ScopedHome {
public:
    // XDG_CONFIG_HOME is removed, since a value from outside could lead the lookup of the user
    // folders away from the new home. The old values are copied first, because the pointers getenv
    // gives may not outlast setenv.
    explicit ScopedHome(const std::string& home)
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        }
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    // A variable that was unset is unset again; setting it to an empty string would be a different
    // state.
    ~ScopedHome()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(BatchBuilder, OutputFolderWithoutSeparatorOrEmptyKeepsTheMp3sInsideAFolder)
{
    TempDir dir;
    // Declared after dir, so the real HOME is back before dir is destroyed.
    ScopedHome home(dir.path());
    // The first folder comes without its separator and must not lead to a file typedone.mp3 beside
    // it.
    const struct {
        std::string desDir;
        std::string folder;
    } cases[] = {
        {dir / "typed", dir / "typed/"},
        {"", dir / "Music/"}, // the default output folder of a home without user dirs
    };
    const std::vector<ListedFile> files = {{"/music/", "one.mp4", Entry(44100, 2, 1000)}};
    for (const auto& c : cases) {
        EncoderSettings settings;
        settings.DesDir = c.desDir;
        auto prog = std::make_shared<CConvProg>(nullptr, std::make_shared<MessageQueue>([](Message&) {}));

        ASSERT_EQ(BuildBatch(*prog, files, settings), 1u);

        EXPECT_EQ(prog->m_tasks[0].m_destination, c.folder + "one.mp3") << "DesDir \"" << c.desDir << "\"";
        EXPECT_TRUE(IsFolder(c.folder)) << "the output folder is created";
    }
}

} // namespace
