#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a reader process writes on its standard error. It never reaches the user's
// terminal or log as it stands: the program keeps a bounded part of it and shows it as
// lines of the reader's, each cleaned so that it can neither steer a terminal nor pass
// for a line of the program's own.
class ReaderMessages {
public:
    static constexpr size_t kMostBytes = 4096;
    static constexpr size_t kMostLines = 8;
    static constexpr size_t kLongestLine = 200;

    void Take(const char* bytes, size_t size);
    // The lines gathered so far (a last one even without its line end), cleaned and
    // bounded, then a note when some were left out; afterwards none are gathered.
    std::vector<std::string> TakeLines();

private:
    std::string m_text;
    bool m_leftOut = false;
};

// One line as a reader wrote it, safe to show: control characters, malformed UTF-8 and
// the characters that reorder text replaced by "?", at most ReaderMessages::kLongestLine
// bytes.
std::string CleanReaderLine(std::string_view line);
