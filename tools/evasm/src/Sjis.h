// Shift-JIS (code page 932) for the assembler, through the library's own codec: the bytes the
// interpreter will decode are exactly the bytes written here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamago::evasm {

// A character that the code page stores as a different one (U+00A5 "¥" is read back as "\").
struct Substitution {
    size_t at = 0;        // byte offset in the UTF-8 text
    std::string written;  // the character as written (UTF-8)
    std::string read;     // what the interpreter will read instead
};

struct SjisText {
    std::string bytes;
    std::vector<Substitution> substitutions;
};

// Every character the code page lacks is written as a "&#xHHHH;" reference, which the interpreter
// turns back into the character; the "&" of a "&#x" in the text itself goes as "&#x26;". None when
// `utf8` is not UTF-8.
std::optional<SjisText> utf8ToSjis(std::string_view utf8);
// Strict: none for bytes that are not Shift-JIS. References that utf8ToSjis writes come back as
// their characters, so that a disassembled text reads as it was written.
std::optional<std::string> sjisToUtf8(std::string_view sjis);

}  // namespace tamago::evasm
