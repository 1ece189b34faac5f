/*
 * Gathers a bounded amount of a reader's standard error and turns it into lines fit to show. Take
 * adds raw bytes as they arrive; TakeLines splits them, passes each line that is not blank through
 * CleanReaderLine and starts afresh. Whatever is dropped for lack of room, bytes or lines, sets
 * one shared flag that ends the list with a note.
 */
#include "engine/reader_messages.h"

#include "protocol/utf8_text.h"

#include <cstdint>
#include <span>

namespace {

constexpr char kReplacement = '?';
constexpr std::string_view kCut = "...";

// The length the first byte announces, as 3 for 0xE2; 0 for a byte that cannot start a character,
// such as 0x80.
size_t SequenceLength(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    return (lead & 0xF8) == 0xF0 ? 4 : 0;
}

// Needs a whole, valid sequence. E2 80 AE: the first byte keeps its low 4 bits, 2; six bits from
// each of the others make 0x202E.
uint32_t CodePoint(std::span<const uint8_t> bytes)
{
    if (bytes.size() == 1)
        return bytes[0];
    uint32_t value = bytes[0] & (0x7Fu >> bytes.size());
    for (size_t i = 1; i < bytes.size(); ++i)
        value = (value << 6) | (bytes[i] & 0x3Fu);
    return value;
}

// C0 and C1 controls and DEL steer a terminal; the marks and embeddings that reorder
// text can make a line read as another.
bool Unsafe(uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string CleanReaderLine(std::string_view line)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    std::string clean;
    size_t at = 0;
    while (at < line.size()) {
        const size_t length = SequenceLength(bytes[at]);
        // Keeps a character cut off by the end of the line within bounds; its size then differs
        // from the announced length, so it counts as malformed.
        const std::span<const uint8_t> sequence(bytes + at, std::min(length, line.size() - at));
        const bool whole = length != 0 && sequence.size() == length && reader::ValidUtf8(sequence);
        // A malformed byte is replaced alone; a whole character that is unsafe, as one.
        const std::string_view piece =
            !whole || Unsafe(CodePoint(sequence)) ? std::string_view(&kReplacement, 1) : line.substr(at, length);
        // The text stops at 197 bytes, so that with the three dots it stays within 200. Pieces are
        // added whole, so no character is split.
        if (clean.size() + piece.size() > ReaderMessages::kLongestLine - kCut.size()) {
            clean += kCut;
            break;
        }
        clean += piece;
        at += whole ? length : 1;
    }
    return clean;
}

void ReaderMessages::Take(const char* bytes, size_t size)
{
    // Cannot wrap, as the text never outgrows kMostBytes. With 4000 bytes held, 200 more add 96
    // and set the flag.
    const size_t room = kMostBytes - m_text.size();
    m_text.append(bytes, std::min(size, room));
    m_leftOut = m_leftOut || size > room;
}

std::vector<std::string> ReaderMessages::TakeLines()
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < m_text.size()) {
        size_t end = m_text.find('\n', start);
        if (end == std::string::npos)
            end = m_text.size();
        const std::string_view line = std::string_view(m_text).substr(start, end - start);
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        // Tested after blank lines are skipped, so blank lines following the eighth do not count
        // as left out.
        if (lines.size() == kMostLines) {
            m_leftOut = true;
            break;
        }
        lines.push_back(CleanReaderLine(line));
    }
    if (m_leftOut)
        lines.push_back("(more left out)");
    m_text.clear();
    m_leftOut = false;
    return lines;
}
