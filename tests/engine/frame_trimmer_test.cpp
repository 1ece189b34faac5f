/*
 * Checks how many decoded samples FrameTrimmer keeps of each frame and how many it drops at the
 * front. Each case feeds one trimmer its steps in order, because an answer can depend on earlier
 * units: after a mismatch the trimmer warns no more and keeps whole frames. The last test covers
 * Refused, which gives a length for a frame that has no samples.
 */
#include "reader/frame_trimmer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The first three fields go into Next, the last three are the Cut expected back. A duration counts
// one channel in timescale ticks, while the sample fields count both channels, so 300 ticks stand
// for 600 samples.
struct Step {
    int32_t unit;
    int32_t duration;
    uint32_t frameSamples;
    uint32_t count;
    uint32_t delay;
    bool mismatch;
};

struct TrimCase {
    const char* name;
    uint32_t timescale;
    std::vector<Step> steps; // stereo, 1024-sample frames, 44100 Hz decoder
    // The number of units in the track, which sets where its second half begins.
    int32_t units = 10;
};

TEST(FrameTrimmer, KeepsWhatTheSampleTableAllows)
{
    // For the short first frame, 500 ticks on 2 channels keep 1000 of 2048 samples, and the other
    // 1048 are delay dropped from the front. A short frame near the end loses its tail instead, so
    // its delay stays 0.
    const TrimCase cases[] = {
        {"a timescale other than the decoder's rate keeps whole frames, without a warning", 22050,
         {{0, 1024, 0, 0, 0, false}, {1, 1024, 4096, 4096, 0, false}, {2, 100, 4096, 4096, 0, false},
          {9, 100, 4096, 4096, 0, false}}},
        {"the first unit only primes the decoder", 44100,
         {{0, 1024, 2048, 0, 2048, false}, {1, 1024, 2048, 2048, 0, false}}},
        {"a short frame in the second half is cut without a warning", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 1024, 2048, 2048, 0, false}, {5, 1024, 2048, 2048, 0, false},
          {9, 300, 2048, 600, 0, false}}},
        {"a short frame in the first half warns once and switches to whole frames", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 1024, 2048, 2048, 0, false}, {2, 512, 2048, 2048, 0, true},
          {3, 512, 2048, 2048, 0, false}, {9, 300, 2048, 2048, 0, false}}},
        {"a short first frame drops its start as encoder delay", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 500, 2048, 1000, 1048, false}, {2, 1024, 2048, 2048, 0, false},
          {3, 700, 2048, 2048, 0, true}}},
        {"a duration longer than the frame keeps the frame", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 4000, 2048, 2048, 0, false}}},
        // The first half ends before unit units / 2, the quotient rounded toward zero.
        {"the last unit before half-way of 10 is in the first half", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 1024, 2048, 2048, 0, false}, {4, 512, 2048, 2048, 0, true}}},
        {"unit 5 of 10 is half-way, already the second half", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 1024, 2048, 2048, 0, false}, {5, 512, 2048, 1024, 0, false}}},
        {"unit 5 of 11 is past the half, which rounds down", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 1024, 2048, 2048, 0, false}, {5, 512, 2048, 1024, 0, false}}, 11},
        {"unit 4 of 11 is before it", 44100,
         {{0, 1024, 0, 0, 0, false}, {1, 1024, 2048, 2048, 0, false}, {4, 512, 2048, 2048, 0, true}}, 11},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh trimmer for each case keeps a switch to whole frames from leaking into the next
        // one.
        FrameTrimmer trimmer(1024, c.timescale, 44100, c.units);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.unit);
            const FrameTrimmer::Cut cut = trimmer.Next(s.unit, s.duration, s.frameSamples, 2);
            EXPECT_EQ(cut.count, s.count);
            EXPECT_EQ(cut.delay, s.delay);
            EXPECT_EQ(cut.durationMismatch, s.mismatch);
        }
    }
}

// A refused frame stands as silence of the length the frame would have had.
TEST(FrameTrimmer, RefusedFrameLastsItsDurationOrOneNominalFrame)
{
    FrameTrimmer table(1024, 44100, 44100, 10);
    EXPECT_EQ(table.Refused(0, 1024, 2), 0u) << "the priming unit gives nothing";
    EXPECT_EQ(table.Refused(3, 1024, 2), 2048u);
    // 300 ticks on 2 channels give 600 samples; the 5000 below is capped at 1024, giving 2048.
    EXPECT_EQ(table.Refused(9, 300, 2), 600u);
    EXPECT_EQ(table.Refused(8, 5000, 2), 2048u) << "never more than a frame";

    // The decoder runs at twice the track's rate (SBR): the table cannot be used.
    FrameTrimmer sbr(2048, 22050, 44100, 10);
    // Without the table, the duration of 1024 is ignored and unit 0 counts too: 2048 samples on 2
    // channels are 4096, on one channel 2048.
    EXPECT_EQ(sbr.Refused(0, 1024, 2), 4096u);
    EXPECT_EQ(sbr.Refused(4, 1024, 1), 2048u);
}

} // namespace
