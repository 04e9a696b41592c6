// UTF-8 <-> UTF-16 for the message window, which counts text in UTF-16 units, code points to UTF-8,
// and the character references that carry what Shift-JIS lacks through event files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamago {

// Malformed UTF-8 bytes become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// A surrogate without its partner (half of a pair being revealed) is left out.
std::string toUtf8(std::u16string_view utf16);
// Appends the UTF-8 bytes of one code point (the caller passes a valid one, never a surrogate).
void appendUtf8(std::string& out, uint32_t codePoint);
// Turns "&#xHHHH;" references back into their characters. Event files hold their texts in
// Shift-JIS, and the assembler writes every character Shift-JIS lacks as such a reference; anything
// that is not a well-formed reference to a character stays as it is.
std::string decodeCharacterReferences(std::string_view text);

}  // namespace tamago
