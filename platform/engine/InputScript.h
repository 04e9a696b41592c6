// The headless runner's input script: one event per line, frames counted from 1.
//   at 30 tap 270 480        press in frame 30, release in frame 31 (window pixels, top-left origin)
//   at 40 press 100 200      at 41 move 120 200      at 42 release 120 200
//   at 50 key escape         at 60 background        at 90 foreground        at 99 quit
// Blank lines and lines starting with # are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Platform.h"

namespace tamago {

struct ScriptEvent {
    uint64_t frame = 0;
    enum class Kind { Press, Release, Move, Back, Background, Foreground, Quit } kind = Kind::Press;
    float x = 0, y = 0;  // window pixels from the top-left
};

struct InputScript {
    std::vector<ScriptEvent> events;  // in frame order
    // Parses the text; on failure answers false with "line N: message" in `error`.
    static bool parse(const std::string& text, InputScript& out, std::string& error);
};

}  // namespace tamago
