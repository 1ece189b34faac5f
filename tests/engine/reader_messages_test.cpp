// What a reader writes reaches the log bounded, cleaned, and line by line.
#include "engine/reader_messages.h"

#include <gtest/gtest.h>

namespace {

// Each case is one line and the text to be shown for it. Replacement goes by character where the
// UTF-8 is valid, so the two bytes C2 9B give a single question mark. Invalid bytes are replaced
// one by one, so a three-byte character cut after two bytes gives two. Printable remains of an
// escape sequence, such as [2J, stay.
TEST(ReaderMessages, ALineLosesWhatCouldSteerATerminalOrPassForAnotherText)
{
    const struct {
        const char* name;
        std::string line;
        std::string shown;
    } cases[] = {
        {"plain text", "decoder: frame 12 damaged", "decoder: frame 12 damaged"},
        {"an escape sequence", "\x1b[2Jcleared", "?[2Jcleared"},
        {"a carriage return and a bell", "ok\r\x07", "ok??"},
        {"DEL", "a\x7f" "b", "a?b"},
        {"a C1 control in UTF-8", "\xc2\x9b" "31m", "?31m"},
        {"a right-to-left override", "file\xe2\x80\xae" "3pm.exe", "file?3pm.exe"},
        {"text in other scripts stays", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5"},
        {"a byte that is no UTF-8", "a\xff" "b", "a?b"},
        {"a sequence cut short", "a\xe6\x97", "a??"},
        {"an overlong form", "\xc0\xaf", "??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanReaderLine(c.line), c.shown) << c.name;
}

TEST(ReaderMessages, LinesAreBoundedInLengthCountAndBytes)
{
    // The dots count toward the limit: the cut keeps kLongestLine - 3 characters and adds three.
    const std::string longLine(1000, 'x');
    EXPECT_EQ(CleanReaderLine(longLine), std::string(ReaderMessages::kLongestLine - 3, 'x') + "...");
    EXPECT_LE(CleanReaderLine(std::string(300, '\x1b')).size(), ReaderMessages::kLongestLine)
        << "replaced characters count too";

    ReaderMessages messages;
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "line " + std::to_string(i) + "\n\n";
    messages.Take(many.data(), many.size());
    std::vector<std::string> lines = messages.TakeLines();
    // The extra entry is the closing note, which comes on top of the kMostLines kept.
    ASSERT_EQ(lines.size(), ReaderMessages::kMostLines + 1);
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(lines.back(), "(more left out)");
    EXPECT_TRUE(messages.TakeLines().empty()) << "taken once";

    // The flood carries no line end, so the byte limit is passed inside one unfinished line. The
    // newline that opens the tail comes too late to start a second line: the flood is still shown,
    // shortened, and the last words are dropped.
    const std::string flood(ReaderMessages::kMostBytes * 4, 'y');
    messages.Take(flood.data(), flood.size());
    const char tail[] = "\nlast words";
    messages.Take(tail, sizeof tail - 1);
    lines = messages.TakeLines();
    EXPECT_EQ(lines, (std::vector<std::string>{CleanReaderLine(flood), "(more left out)"}));
}

} // namespace
