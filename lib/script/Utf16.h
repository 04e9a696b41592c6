// UTF-8 <-> UTF-16 for the message window, which counts text in UTF-16 units.
#pragma once

#include <string>
#include <string_view>

namespace tamago {

// Malformed UTF-8 bytes become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// A surrogate without its partner (half of a pair being revealed) is left out.
std::string toUtf8(std::u16string_view utf16);

}  // namespace tamago
