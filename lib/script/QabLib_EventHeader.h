// Command codes of the event interpreter's base set (from the one command table, EventCommands.def);
// codes from EV_BASE_EVENT_LENGTH up belong to subclasses (the adventure layer uses 500 and up).
#pragma once

#include <cstdint>

namespace tamago {

// The operand types of EventCommands.def, by the names the table uses (the table says what each is);
// the interpreter's decoder, the assembler and the fuzz targets read the table with them.
enum class QabEventOperand { U8, U16, I16, I32, Str, Block, BlockList, Items, Telop, Shadow };

struct QabLib_EventHeader {
#define EV_BASE(code, constant, name, ...) static constexpr int32_t constant = code;
#include "lib/script/EventCommands.def"
    static constexpr int32_t EV_BASE_EVENT_LENGTH = 28;
};

}  // namespace tamago
