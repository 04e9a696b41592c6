// Strict Shift-JIS (code page 932) conversion for the assembler: text that has no Shift-JIS form, or
// bytes that are not Shift-JIS, are refused rather than replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamago::evasm {

std::optional<std::string> utf8ToSjis(std::string_view utf8);
std::optional<std::string> sjisToUtf8(std::string_view sjis);

}  // namespace tamago::evasm
