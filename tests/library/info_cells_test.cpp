#include "library/format_hms.h"
#include "library/info_cells.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatHms, HoursMinutesSecondsWithoutADayLimit)
{
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {90000, "25:00:00"}, {360000, "100:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatHms(c.seconds), c.text) << c.seconds;
}

TEST(InfoCells, DurationIsTruncatedAndEmptyBelowOneSecond)
{
    EXPECT_EQ(DurationText(0.0), "");
    EXPECT_EQ(DurationText(0.99), "");
    EXPECT_EQ(DurationText(1.0), "00:00:01");
    EXPECT_EQ(DurationText(99.9802), "00:01:39");
    EXPECT_EQ(DurationText(90000.5), "25:00:00");
}

TEST(InfoCells, ChannelAndFrequencyTexts)
{
    EXPECT_EQ(ChannelText(1), "1 (Mono)");
    EXPECT_EQ(ChannelText(2), "2 (Stereo)");
    EXPECT_EQ(ChannelText(6), "6");
    EXPECT_EQ(FrequencyText(44100), "44100 Hz");
    EXPECT_EQ(FrequencyText(8000), "8000 Hz");
}

} // namespace
