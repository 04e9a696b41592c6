// The command set as the text form names it: every base command of the interpreter and the
// adventure commands 500-541, each with the types of its operands in stream order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tamago::evasm {

enum class Operand {
    U8,
    U16,
    I16,
    I32,
    Str,
    Block,      // a block number (uint8), written as a label
    BlockList,  // uint16 count, then that many block numbers: [a, b, c]
    Items,      // uint8 count, then that many strings: ["a", "b"]
    Telop,      // uint16 count, then up to count strings ("■" ends the list early)
    Shadow,     // int16 red; when red >= 0 also int16 green, blue, alpha
};

struct Command {
    uint16_t code;
    std::string_view name;
    std::vector<Operand> operands;
};

// Every command the text form knows, in code order.
std::span<const Command> commands();
const Command* findCommand(std::string_view name);
const Command* findCommand(uint16_t code);

}  // namespace tamago::evasm
