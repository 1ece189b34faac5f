/*
 * Checks UTF-8, shortens it at character boundaries, and turns text in an uncertain encoding into
 * valid UTF-8. MendedText picks a decoder by the byte-order mark, and both decoders rebuild their
 * output through AppendUtf8, so broken input cannot reach the result. They may run slightly past
 * the limit, and CutUtf8 then takes off the excess.
 */
#include "protocol/utf8_text.h"

namespace reader {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The code point at bytes[at]; its length, or 0 when no well-formed one starts there.
size_t DecodeUtf8(std::span<const uint8_t> bytes, size_t at, uint32_t& cp)
{
    const uint8_t lead = bytes[at];
    size_t extra = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07;
    } else {
        return 0;
    }
    // The lead byte counts among those left, so with 2 bytes left and extra at 2 the sequence is
    // cut short. Callers keep at below the size, so the subtraction cannot wrap.
    if (bytes.size() - at <= extra)
        return 0;
    for (size_t k = 1; k <= extra; ++k) {
        if ((bytes[at + k] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (bytes[at + k] & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 a two-byte form must reach, and is refused; a code point
    // of 0 therefore comes only from a real zero byte.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    const int extra = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    static constexpr uint8_t kLeads[] = {0, 0xC0, 0xE0, 0xF0};
    // U+20AC has extra 2: the lead is E0 | 2 = E2, and the loop adds 82 and AC.
    out += static_cast<char>(kLeads[extra] | cp >> (6 * extra));
    for (int k = extra - 1; k >= 0; --k)
        out += static_cast<char>(0x80 | (cp >> (6 * k) & 0x3F));
}

std::string FromUtf8(std::span<const uint8_t> bytes, size_t limit)
{
    std::string out;
    for (size_t at = 0; at < bytes.size() && out.size() <= limit;) {
        uint32_t cp = 0;
        const size_t length = DecodeUtf8(bytes, at, cp);
        if (length > 0 && cp == 0)
            break;
        AppendUtf8(out, length > 0 ? cp : kReplacement);
        // Skipping one byte after a failure keeps good text that follows: E2 41 gives U+FFFD, then
        // A.
        at += length > 0 ? length : 1;
    }
    return out;
}

std::string FromUtf16(std::span<const uint8_t> bytes, bool bigEndian, size_t limit)
{
    const auto unit = [&](size_t at) {
        return static_cast<uint32_t>(bigEndian ? bytes[at] << 8 | bytes[at + 1] : bytes[at + 1] << 8 | bytes[at]);
    };
    std::string out;
    for (size_t at = 0; at + 1 < bytes.size() && out.size() <= limit; at += 2) {
        uint32_t cp = unit(at);
        if (cp == 0)
            break;
        const bool high = cp >= 0xD800 && cp <= 0xDBFF;
        // Zero stands for a missing unit, so a high surrogate at the end becomes U+FFFD.
        const uint32_t next = at + 3 < bytes.size() ? unit(at + 2) : 0;
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
            at += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

} // namespace

bool ValidUtf8(std::span<const uint8_t> bytes)
{
    uint32_t cp = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = DecodeUtf8(bytes, at, cp);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void CutUtf8(std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t cut = limit;
    // text[cut] is the first byte to go; a continuation byte there means its character began
    // earlier. 61 C3 A9 cut to 2 steps back to 1, leaving 61.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

std::string MendedText(std::string_view text, size_t limit)
{
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string out;
    if (bytes.size() >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE)))
        out = FromUtf16(bytes.subspan(2), bytes[0] == 0xFE, limit);
    else if (text.starts_with("\xEF\xBB\xBF"))
        out = FromUtf8(bytes.subspan(3), limit);
    else
        out = FromUtf8(bytes, limit);
    CutUtf8(out, limit);
    return out;
}

} // namespace reader
