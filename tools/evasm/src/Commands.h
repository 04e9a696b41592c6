// The command set as the text form names it: every base command of the interpreter and the
// adventure commands 500-541, each with the types of its operands in stream order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lib/script/QabLib_EventHeader.h"

namespace tamago::evasm {

// The interpreter's operand types. In the text form: Block a label; BlockList [a, b, c]; Items and
// Telop ["a", "b"] ("■" ends a telop's list early); Shadow red, or red, green, blue, alpha.
using Operand = QabEventOperand;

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
