#pragma once
// UTF-8 as the records carry it: checked where it arrives, mended where a file supplies it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace reader {

// True when every byte belongs to a well-formed code point: no overlong form, no
// surrogate, nothing past U+10FFFF, no sequence cut short.
bool ValidUtf8(std::span<const uint8_t> bytes);

// Cuts valid UTF-8 to at most `limit` bytes, never inside a character.
void CutUtf8(std::string& text, size_t limit);

// Text a file names something with, as valid UTF-8 of at most `limit` bytes: UTF-16
// when it starts with a byte-order mark, UTF-8 otherwise (a UTF-8 mark
// dropped). Whatever does not decode
// becomes U+FFFD; NUL characters end the text, as they do in the writers that pad with them.
std::string MendedText(std::string_view bytes, size_t limit);

} // namespace reader
