// The progress line tonvera-cli draws on a terminal.
#include "batch/progress_controls.h"
#include "cli/terminal_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What the view wrote to its log stream since the last call.
struct LogStream {
    FILE* file = std::tmpfile();
    // Offset of the first byte that Since() has not returned yet.
    long read = 0;
    ~LogStream() { std::fclose(file); }

    // The view writes through the same FILE, so its buffer is flushed first and the position is
    // put back to the end afterwards. Without that seek the next output could not properly follow
    // the read.
    std::string Since()
    {
        std::fflush(file);
        const long end = std::ftell(file);
        std::string text(static_cast<size_t>(end - read), '\0');
        std::fseek(file, read, SEEK_SET);
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fseek(file, end, SEEK_SET);
        read = end;
        return text;
    }
};

TEST(TerminalView, TheProgressLineNamesTheChaptersInProgress)
{
    // Declared before the view, so the stream is closed only after the view is gone.
    LogStream log;
    TerminalView::Options options;
    options.terminal = true;
    TerminalView view(options, log.file, stdout);
    view.SetCaption("Converting 2/12");
    view.SetControlText(IDC_OVERALL_PERCENT, " 8.00%");
    view.ShowLane(0, {true, "/books/book.m4b", "book.m4b, chapter 1/12", 50.0f, 3.0f});
    view.ShowLane(1, {true, "/books/book.m4b", "book.m4b, chapter 2/12", 10.0f, 3.0f});
    view.Refresh();
    EXPECT_NE(log.Since().find("Converting 2/12: book.m4b, chapter 1/12; book.m4b, chapter 2/12 | total 8.00%"),
              std::string::npos);

    // Default figures make lane 0 idle. Lane 1 is not set again, so its chapter must still be
    // shown.
    view.ShowLane(0, LaneFigures{});
    view.Refresh();
    EXPECT_NE(log.Since().find("Converting 2/12: book.m4b, chapter 2/12 | total"), std::string::npos)
        << "an idle lane names nothing";
}

} // namespace
