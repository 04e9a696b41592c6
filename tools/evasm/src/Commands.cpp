// The command table of the text form: lib/script/EventCommands.def, the table the interpreter's
// headers are made from, read into names, codes and operand types.
#include "tools/evasm/src/Commands.h"

#include <algorithm>

namespace tamago::evasm {

namespace {

using enum QabEventOperand;

const std::vector<Command>& table() {
    // The interpreter's own table: a command added there is known here.
    static const std::vector<Command> t = {
#define EV_BASE(code, constant, name, ...) {code, #name, {__VA_ARGS__}},
#define EV_ADVENTURE(code, constant, name, ...) {code, #name, {__VA_ARGS__}},
#include "lib/script/EventCommands.def"
    };
    return t;
}

}  // namespace

std::span<const Command> commands() {
    return table();
}

const Command* findCommand(std::string_view name) {
    const auto& t = table();
    const auto it = std::find_if(t.begin(), t.end(), [&](const Command& c) { return c.name == name; });
    return it == t.end() ? nullptr : &*it;
}

const Command* findCommand(uint16_t code) {
    const auto& t = table();
    const auto it = std::find_if(t.begin(), t.end(), [&](const Command& c) { return c.code == code; });
    return it == t.end() ? nullptr : &*it;
}

}  // namespace tamago::evasm
