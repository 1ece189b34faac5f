/*
 * Places a book's chapters on the timeline of the finished MP3. Each start is scaled from source
 * frames to output frames, limited to the MP3's length and only then turned into milliseconds.
 * Ends are copied from the following start, so the chapters must arrive in ascending order.
 */
#include "engine/chapter_marks.h"

#include <algorithm>
#include <limits>

namespace {

// a × b ÷ c rounded to the nearest, without overflow for any frame count and rate.
uint64_t ScaledRounded(uint64_t a, uint64_t b, uint64_t c)
{
    // Adding half the divisor rounds to the nearest: at 44100 Hz, 22 frames give 44050 / 44100 = 0
    // ms, 23 give 45050 / 44100 = 1 ms. c must not be zero.
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b + c / 2;
    const unsigned __int128 quotient = product / c;
    return quotient > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                            : static_cast<uint64_t>(quotient);
}

uint32_t Milliseconds(uint64_t frames, uint32_t rate)
{
    // Saturates at the 32-bit limit, about 49.7 days, instead of wrapping round.
    return static_cast<uint32_t>(std::min<uint64_t>(ScaledRounded(frames, 1000, rate), UINT32_MAX));
}

// The frame of the MP3 that a frame of the source becomes, rounded to the nearest.
uint64_t OutputFrame(uint64_t sourceFrame, uint32_t sourceRate, uint32_t outputRate)
{
    return ScaledRounded(sourceFrame, outputRate, sourceRate);
}

} // namespace

std::string ChapterTitle(const std::string& title, uint32_t number)
{
    return title.empty() ? "Chapter " + std::to_string(number) : title;
}

std::vector<ChapterMark> ChapterMarks(const std::vector<reader::Chapter>& chapters, uint32_t sourceRate,
                                      uint32_t outputRate, uint64_t outputFrames)
{
    std::vector<ChapterMark> marks;
    // Both rates serve as divisors below.
    if (sourceRate == 0 || outputRate == 0)
        return marks;
    const uint32_t endMs = Milliseconds(outputFrames, outputRate);
    for (size_t i = 0; i < chapters.size(); ++i) {
        // A chapter past the end keeps its mark, with zero length.
        const uint64_t first = std::min(OutputFrame(chapters[i].start, sourceRate, outputRate), outputFrames);
        ChapterMark mark;
        mark.startMs = Milliseconds(first, outputRate);
        mark.title = ChapterTitle(chapters[i].title, static_cast<uint32_t>(i + 1));
        if (!marks.empty())
            marks.back().endMs = mark.startMs;
        marks.push_back(std::move(mark));
    }
    if (!marks.empty())
        marks.back().endMs = endMs;
    return marks;
}
