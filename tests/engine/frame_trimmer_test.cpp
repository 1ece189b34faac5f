#include "engine/frame_trimmer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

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
    std::vector<Step> steps; // stereo, 1024-sample frames, 44100 Hz decoder, 10 units
};

TEST(FrameTrimmer, KeepsWhatTheSampleTableAllows)
{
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
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTrimmer trimmer(1024, c.timescale, 44100, 10);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.unit);
            const FrameTrimmer::Cut cut = trimmer.Next(s.unit, s.duration, s.frameSamples, 2);
            EXPECT_EQ(cut.count, s.count);
            EXPECT_EQ(cut.delay, s.delay);
            EXPECT_EQ(cut.durationMismatch, s.mismatch);
        }
    }
}

} // namespace
