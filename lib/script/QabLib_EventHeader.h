// Command codes of the event interpreter's base set (from the one command table, EventCommands.def);
// codes from EV_BASE_EVENT_LENGTH up belong to subclasses (the adventure layer uses 500 and up).
#pragma once

#include <cstdint>

namespace tamago {

struct QabLib_EventHeader {
#define EV_BASE(code, constant, name, ...) static constexpr int32_t constant = code;
#include "lib/script/EventCommands.def"
    static constexpr int32_t EV_BASE_EVENT_LENGTH = 28;
};

}  // namespace tamago
