// The event-script text form and its assembler and disassembler.
//
// Text form (UTF-8; `;` starts a comment):
//   eventer "name"          starts an eventer (names are UTF-8, stored as Shift-JIS)
//   label:                  a block: its number is its place among the eventer's labels
//   mnemonic a, b, ...      one command; operands are integers, "strings", labels and [lists]
//   .blocks a, b, 12        optional block order (labels or raw code offsets), first in an eventer
//   op 600                  a command code the table does not know, followed by data directives:
//   .u8 / .u16 / .i16 / .i32 values, .str "text", .bytes 0a ff ...
// The file is laid out as the interpreter reads it: count, names, index, then the records in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamago::evasm {

struct Diagnostic {
    int line = 0;
    int column = 0;
    std::string message;
    // "line:column: message"
    std::string text() const;
};

struct AssembleResult {
    std::vector<uint8_t> bytes;
    std::optional<Diagnostic> error;
};

AssembleResult assemble(std::string_view source);

struct DisassembleResult {
    std::string text;
    std::string error;  // "" on success
};

DisassembleResult disassemble(const std::vector<uint8_t>& bytes);

}  // namespace tamago::evasm
