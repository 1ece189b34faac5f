/*
 * Checks the texts shown for durations, channel counts and sample rates against fixed tables.
 */
#include "library/format_hms.h"
#include "library/info_cells.h"

#include <gtest/gtest.h>

namespace {

// Hours keep growing past 24 and may take three digits: 90000 seconds is 25 hours.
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

// Rounding must come before the split into fields: 59.99 becomes 60 and so 00:01:00, not 00:00:60.
// 0.49 rounds to zero and gives an empty text.
TEST(InfoCells, DurationIsRoundedToTheNearestSecondAndEmptyBelowHalfASecond)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, ""}, {0.49, ""}, {0.5, "00:00:01"}, {1.0, "00:00:01"}, {44.98, "00:00:45"}, {59.99, "00:01:00"},
        {99.9802, "00:01:40"}, {299.6, "00:05:00"}, {90000.4, "25:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

// Only one and two channels carry a name; 6 stands for the counts shown as a bare number.
TEST(InfoCells, ChannelAndFrequencyTexts)
{
    EXPECT_EQ(ChannelText(1), "1 (Mono)");
    EXPECT_EQ(ChannelText(2), "2 (Stereo)");
    EXPECT_EQ(ChannelText(6), "6");
    EXPECT_EQ(FrequencyText(44100), "44100 Hz");
    EXPECT_EQ(FrequencyText(8000), "8000 Hz");
}

} // namespace
