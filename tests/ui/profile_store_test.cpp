/*
 * Checks the profile store's integer and binary values by writing them and reading them back under
 * section and entry names. The fixture clears the test profile before each test, so absent entries
 * really are absent. Reads of a missing value or one of the other kind give the default or an
 * empty vector, and names that could reach another value are refused for both reading and writing.
 */
#include "ui_test_support.h"

#include "ui/profile_store.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <numeric>

namespace {

class ProfileStore : public ::testing::Test {
protected:
    void SetUp() override { ClearProfile(); }
};

TEST_F(ProfileStore, IntegersRoundTripAndTheEmptyEntryNameIsTheSectionsOwnValue)
{
    const std::string guid = "{08498238-9FCE-4F3C-861C-BE77C5E25FD5}";
    EXPECT_TRUE(WriteProfileInt("Position", "", 3));
    EXPECT_TRUE(WriteProfileInt("Position", guid, -7));
    EXPECT_TRUE(WriteProfileInt("FileList", "", 11));
    EXPECT_EQ(GetProfileInt("Position", "", 0), 3);
    EXPECT_EQ(GetProfileInt("Position", guid, 0), -7);
    EXPECT_EQ(GetProfileInt("FileList", "", 0), 11);
    EXPECT_EQ(GetProfileInt("Position", "Column", 99), 99) << "absent entries give the default";
    EXPECT_EQ(GetProfileInt("Nowhere", "", -1), -1);
}

TEST_F(ProfileStore, BinaryValuesKeepEveryByteExactly)
{
    std::vector<uint8_t> all(256 * 2);
    // The first half counts 0 to 255 and the second, filled from the back, counts 255 down to 0,
    // so each byte value occurs next to both of its neighbours.
    std::iota(all.begin(), all.begin() + 256, 0);
    std::iota(all.rbegin(), all.rbegin() + 256, 0);
    // The last value holds characters that mean something in a QSettings INI file, such as the
    // leading @, the quote, the backslash and the equals sign.
    const std::vector<std::vector<uint8_t>> values = {
        all,
        {},
        {0, 0, 0, 0},
        {'@', 'B', 'y', 't', 'e', '\n', '"', '\\', '%', '='},
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string entry = "Value" + std::to_string(i);
        ASSERT_TRUE(WriteProfileBinary("FileList", entry, values[i].data(), values[i].size()));
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // The vector starts filled, so a read that left it untouched would show up, above all for
        // the empty value.
        std::vector<uint8_t> back{1, 2, 3};
        EXPECT_TRUE(GetProfileBinary("FileList", "Value" + std::to_string(i), back));
        EXPECT_EQ(back, values[i]) << "value " << i;
    }
}

TEST_F(ProfileStore, AValueOfTheOtherKindReadsAsAbsent)
{
    // These bytes would be 5 as a little-endian integer, yet the integer read must give its
    // default.
    const uint8_t bytes[] = {5, 0, 0, 0};
    ASSERT_TRUE(WriteProfileBinary("FileList", "SortEx", bytes, sizeof bytes));
    ASSERT_TRUE(WriteProfileInt("Position", "", 2));
    EXPECT_EQ(GetProfileInt("FileList", "SortEx", -1), -1);
    // A failed read must also clear what the caller had in the vector.
    std::vector<uint8_t> back{9};
    EXPECT_FALSE(GetProfileBinary("Position", "", back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(GetProfileBinary("Position", "{absent}", back));
}

TEST_F(ProfileStore, NamesThatWouldNestOrMeetAnotherValueAreRefused)
{
    ASSERT_TRUE(WriteProfileInt("Position", "", 4));
    const std::pair<std::string, std::string> refused[] = {
        {"Position/Sub", "x"}, {"Position", "a/b"}, {"Position", "a\\b"}, {"Position", "."}, {"", "x"}};
    for (const auto& [section, entry] : refused) {
        SCOPED_TRACE(section + "|" + entry);
        EXPECT_FALSE(WriteProfileInt(section, entry, 1));
        const uint8_t byte = 1;
        EXPECT_FALSE(WriteProfileBinary(section, entry, &byte, 1));
        EXPECT_EQ(GetProfileInt(section, entry, -1), -1);
    }
    EXPECT_EQ(GetProfileInt("Position", "", 0), 4) << "\".\" must not reach the section's own value";
}

TEST_F(ProfileStore, AFailedWriteIsReported)
{
    BrokenProfile broken;
    const uint8_t byte = 1;
    EXPECT_FALSE(WriteProfileInt("Position", "", 1));
    EXPECT_FALSE(WriteProfileBinary("Position", "{x}", &byte, 1));
}

} // namespace
