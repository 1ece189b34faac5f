/*
 * Runs conversions of missing, unusable or damaged sources, or with a piece of the encoder side
 * taken away, and checks what is left: exact log lines, message boxes, which threads started and
 * ended, and the files on disk. A test prepares an MP4, lets ConversionHarness build a task for
 * it, runs that to its end and then reads the harness's records. The encoder library name and the
 * refused libsox effect are set outside the harness, so they are put back right after the run,
 * ahead of the next assertion. Sources that get damaged are private copies, because Fixture files
 * are shared between tests.
 */
#include "conversion_harness.h"
#include "engine/encoder_library.h"
#include "reader/mp4/memory_stream.h"
#include "library/media_probe.h"
#include "reader/find_aac_track.h"
#include "mp3_frames.h"
#include "sox_refusal.h"

#include "file_bytes.h"
#include "fixtures.h"
#include "temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Fields not set here keep AacFixture's defaults; the tests count on 44100 Hz, so Stereo(2) stands
// for 88200 samples per channel.
AacFixture Stereo(double seconds, bool moovFirst = false)
{
    AacFixture f;
    f.seconds = seconds;
    f.moovFirst = moovFirst;
    return f;
}

// The index in front, the media data cut short: the last access units are not there.
std::string Truncated(const TempDir& dir)
{
    const std::string path = dir / "truncated.mp4";
    const std::string whole = ReadWholeFile(Fixture("index-first.mp4", Stereo(4, true)));
    // A file of 90,000 bytes would keep its first 60,000. The index survives because it sits in
    // front, so the file still opens and its sample table points past the new end. With the index
    // at the back, the cut would remove it and this would become another file that does not open.
    WriteWholeFile(path, whole.substr(0, whole.size() * 2 / 3));
    return path;
}

// Each entry gets a closing newline, so an entry that itself holds a newline compares equal to two
// separate entries. No entries give an empty text.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The cases are filled by position: fields with defaults stay last, and a row that sets a late one
// must spell out those before it.
struct FailureCase {
    const char* name;
    std::string source;
    std::string destination;
    std::string error;      // the lines at LogError, one after the other, each ended by "\n"
    std::string box;        // the message box, if any
    // Not the same as success. Convert returns true in the rows where the encoder side fails, and
    // there only m_running and the log show that the run went wrong.
    bool converted;         // what Convert returns
    bool stagesStart = true; // whether Convert got as far as starting the effects thread
    int16_t lameBits = 11;
    const char* library = nullptr;
    // The last row puts 6 here for a file of two channels, which makes the decoded format differ
    // from the one the task was built for.
    uint32_t sourceChannels = 2; // as the probe found the source
};

TEST(ConversionFailure, EachFailureReportsItsTextStopsTheRunAndLosesNothing)
{
    TempDir dir;
    const std::string stereo = Fixture("failure-stereo.mp4", Stereo(2));
    AacFixture videoSpec = Stereo(2);
    videoSpec.videoOnly = true;
    const std::string videoOnly = Fixture("video-only.mp4", videoSpec);
    const std::string notMp4 = dir / "notes.mp4";
    WriteWholeFile(notMp4, "These are not the bytes of an MP4 file.\n");
    const std::string truncated = Truncated(dir);
    const std::string noFolder = dir / "no/such/folder/out.mp3";

    const FailureCase cases[] = {
        {"missing source", dir / "missing.mp4", dir / "missing.mp3", "File Error: No such file or directory\n", "", false, false},
        {"not an MP4 file", notMp4, dir / "notes.mp3", "Error : could not open mp4 file : " + notMp4 + "\n", "", false},
        {"no AAC track", videoOnly, dir / "video.mp3", "Error code: -1\n", "", false},
        {"access unit past the end of the file", truncated, dir / "truncated.mp3", "Reading from MP4 file failed.\n", "", false},
        {"destination folder missing", stereo, noFolder, "Error creating file " + noFolder + "\nNo such file or directory\n", "", true},
        {"encoder library missing", stereo, dir / "nolib.mp3", "Error loading liblame_enc.so\n",
         "Error Loading liblame_enc.so", true, true, 11, "liblame_enc_missing.so"},
        {"encoder library without its entry points", stereo, dir / "noentry.mp3", "Unable to get LAME interfaces\n",
         "Unable to Get LAME Interfaces", true, true, 11, "libm.so.6"},
        {"stream in another format than the task was built for", stereo, dir / "foreign.mp3",
         "An error occurred while decoding " + stereo + "\n", "", false, true, 11, nullptr, 6},
    };
    ASSERT_FALSE(stereo.empty() || videoOnly.empty());
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sourceBefore = ReadWholeFile(c.source);
        const std::string destinationBefore = ReadWholeFile(c.destination);
        SetEncoderLibraryName(c.library);
        ConversionHarness harness(c.lameBits);
        // Two seconds at 44100 Hz are 88200 frames; Task multiplies by the two channels and stores
        // 176400 samples.
        auto task = harness.Task(c.source, c.destination, 2, 44100, 88200);
        // As listed: the probe read the file before it went missing or bad.
        task->m_sourceRate = 44100;
        task->m_sourceChannels = c.sourceChannels;
        const bool ended = harness.Run(task);
        // Reset before ASSERT_TRUE, which leaves the test when it fails and would otherwise keep
        // the replaced name in force for later tests.
        SetEncoderLibraryName(nullptr);
        ASSERT_TRUE(ended);

        EXPECT_EQ(harness.Outcome().converted, c.converted);
        EXPECT_EQ(harness.Outcome().effectsStarted, c.stagesStart);
        // Start sets this flag to true, so false means it was cleared during the run.
        EXPECT_FALSE(harness.State().m_running) << "the task ends as failed";
        EXPECT_TRUE(harness.Outcome().effectsEnded && harness.Outcome().encoderEnded) << "every thread ends";
        EXPECT_EQ(Joined(harness.LinesAt(LogError)), c.error);
        const auto boxes = harness.Boxes().Shown();
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            // An ASSERT rather than an EXPECT, since boxes[0] is read next and must exist.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].first, c.box);
            // Masking first leaves the caller free to combine the error icon with other flags.
            EXPECT_EQ(boxes[0].second & MB_ICONERROR, static_cast<unsigned>(MB_ICONERROR));
        }
        EXPECT_EQ(ReadWholeFile(c.source), sourceBefore) << "the source is never changed";
        if (!destinationBefore.empty()) {
            EXPECT_EQ(ReadWholeFile(c.destination), destinationBefore) << "an existing file is never overwritten";
        }
    }
}

} // namespace

namespace {

// A FIFO or a folder under a source's name is refused at once: opening a FIFO to read it
// would wait for a writer that never comes.
TEST(ConversionFailure, ASourceThatIsNotARegularFileIsRefusedWithoutReadingIt)
{
    TempDir dir;
    const std::string fifo = dir / "pipe.mp4";
    const std::string folder = dir / "folder.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    for (const std::string& source : {fifo, folder}) {
        SCOPED_TRACE(source);
        ConversionHarness harness;
        auto task = harness.Task(source, dir / "out.mp3", 2, 44100, 88200);
        // Task does not look at whether its probe succeeded, so the format is filled in by hand.
        // The refusal then has to come from the kind of file, not from a task without a format.
        task->m_sourceRate = 44100;
        task->m_sourceChannels = 2;
        ASSERT_TRUE(harness.Run(task));

        EXPECT_FALSE(harness.Outcome().converted);
        EXPECT_FALSE(harness.Outcome().effectsStarted);
        EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"File Error: not a regular file"});
        // Both rounds name the same out.mp3, so neither may create it.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.mp3"));
    }
}

// The chain cannot be built: the effects stage fails before it starts the encoder, and the
// worker has only the effects thread to wait for.
TEST(ConversionFailure, AnEffectsChainThatCannotBeBuiltStartsNoEncoder)
{
    TempDir dir;
    const std::string source = Fixture("failure-stereo.mp4", Stereo(2));
    ConversionHarness harness;
    RefuseSoxEffect("lowpass");
    const bool ended = harness.Run(harness.Task(source, dir / "effects.mp3", 2, 44100, 88200));
    // Lifted before the assertion can leave the test, or later conversions would be refused their
    // low-pass too.
    RefuseSoxEffect(nullptr);
    ASSERT_TRUE(ended);

    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"An error occurred while processing audio data"});
    EXPECT_TRUE(harness.Outcome().effectsStarted && harness.Outcome().effectsEnded);
    EXPECT_FALSE(harness.Outcome().encoderStarted) << "no encoder thread";
    EXPECT_EQ(harness.State().m_encoderThread.load(), nullptr);
    // The source lives in Fixture's own folder, so this one must be wholly empty. That also
    // catches a partial file under a name other than effects.mp3.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no file is created";
}

// Counts the units of the AAC track, or gives -1 when mp4ff cannot open the bytes, so a caller has
// to check for a positive count before looping.
int AccessUnits(const std::string& path)
{
    const std::string whole = ReadWholeFile(path);
    // The stream points into whole, and mp4ff reads through callbacks, so both must outlive the
    // handle until mp4ff_close.
    mp4::MemoryStream stream{{reinterpret_cast<const uint8_t*>(whole.data()), whole.size()}};
    mp4ff_callback_t callbacks = stream.Callbacks();
    mp4ff_t* mp4 = mp4ff_open_read(&callbacks);
    const int units = mp4 ? mp4ff_num_samples(mp4, FindAacTrack(mp4)) : -1;
    if (mp4)
        mp4ff_close(mp4);
    return units;
}

struct DamageCase {
    const char* name;
    // Counted from 0. Two seconds at 44100 Hz make about 86 units of 1024 samples, so 60 still
    // lies inside the file.
    std::vector<int> units; // access units to damage
};

TEST(ConversionFailure, DamagedFramesBecomeSilenceOfTheirLengthWithOneWarning)
{
    const DamageCase cases[] = {
        {"one frame mid-file", {40}},
        {"a run of frames", {20, 21, 22, 23, 24, 25}},
        {"frames apart, the first audible one among them", {1, 30, 60}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = dir / "damaged.mp4";
        // DamageAccessUnit rewrites the file in place. Working on a copy keeps the shared
        // failure-stereo.mp4 intact for the other tests that use it.
        WriteWholeFile(source, ReadWholeFile(Fixture("failure-stereo.mp4", Stereo(2))));
        for (int unit : c.units)
            ASSERT_TRUE(DamageAccessUnit(source, unit));

        ConversionHarness harness;
        const std::string destination = dir / "damaged.mp3";
        ASSERT_TRUE(harness.Run(harness.Task(source, destination, 2, 44100, 88200)));
        EXPECT_TRUE(harness.Outcome().converted);
        // Unlike in the failure cases, the flag Start set must still stand: damaged frames are a
        // warning and do not stop the run.
        EXPECT_TRUE(harness.State().m_running) << "the task converts";
        EXPECT_TRUE(harness.LinesAt(LogError).empty());
        // Comparing the whole list proves there is a single warning per file, not one per frame.
        // The units 1, 30 and 60 give one line that begins with 3.
        EXPECT_EQ(harness.LinesAt(LogWarning),
                  std::vector<std::string>{std::to_string(c.units.size()) + " damaged audio frames of " + source +
                                           " were replaced by silence."});
        const Mp3Summary mp3 = ReadMp3Frames(destination);
        EXPECT_TRUE(mp3.intact && mp3.infoTag);
        // One MP3 frame of slack either way: 87048 to 89352 decoded frames pass. Dropping the
        // six-frame run instead of filling it would lose 6144 and fail.
        EXPECT_LE(std::labs(DecodedMp3Frames(destination) - 88200L), 1152L) << "the source's length is kept";
    }
}

// The probe decodes the first frames of a one-channel stream to look for parametric
// stereo; a stream it cannot tell, because those frames are damaged, keeps the two
// channels FAAD2 decodes it to.
TEST(ConversionFailure, AMonoFileWhoseFirstFramesAreDamagedKeepsTwoChannels)
{
    TempDir dir;
    AacFixture mono;
    mono.channels = 1;
    mono.seconds = 1;
    const std::string source = dir / "mono.mp4";
    WriteWholeFile(source, ReadWholeFile(Fixture("failure-mono.mp4", mono)));
    // Probing the intact copy first is the control: it gives one channel, so the two channels
    // found later can only come from the damage.
    FileEntry intact;
    ASSERT_TRUE(ProbeMediaFile(source, intact));
    EXPECT_EQ(intact.channels, 1u);
    ASSERT_TRUE(DamageAccessUnit(source, 0));
    ASSERT_TRUE(DamageAccessUnit(source, 1));
    // A fresh entry, so that no value of the first probe can pass for a result of the second.
    FileEntry damaged;
    ASSERT_TRUE(ProbeMediaFile(source, damaged));
    EXPECT_EQ(damaged.channels, 2u);
}

// With some good frames left, damage is only a warning; with none, the run must fail. Each unit is
// therefore damaged before the conversion starts.
TEST(ConversionFailure, ASourceOfWhichNoFrameDecodesFailsAndLeavesNoMp3)
{
    TempDir dir;
    const std::string source = dir / "ruined.mp4";
    WriteWholeFile(source, ReadWholeFile(Fixture("failure-short.mp4", Stereo(0.3))));
    const int units = AccessUnits(source);
    // Rules out both -1 and 0, with which the loop would damage nothing and an intact file would
    // be converted.
    ASSERT_GT(units, 0);
    for (int unit = 0; unit < units; ++unit)
        ASSERT_TRUE(DamageAccessUnit(source, unit)) << unit;

    ConversionHarness harness;
    // 0.3 seconds at 44100 Hz are 13230 frames.
    ASSERT_TRUE(harness.Run(harness.Task(source, dir / "ruined.mp3", 2, 44100, 13230)));
    EXPECT_FALSE(harness.Outcome().converted);
    EXPECT_FALSE(harness.State().m_running);
    EXPECT_EQ(harness.LinesAt(LogError), std::vector<std::string>{"An error occurred while decoding " + source});
    EXPECT_FALSE(std::filesystem::exists(dir / "ruined.mp3"));
    // Looks at whatever remains, so an output left under a temporary name is caught as well as
    // ruined.mp3 itself.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".mp4") << entry.path();
}

} // namespace
