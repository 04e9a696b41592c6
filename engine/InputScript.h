// The headless runner's input script: one event per line, frames counted from 1.
//   at 30 tap 270 480        press in frame 30, release in frame 31 (window pixels, top-left origin)
//   at 40 press 100 200      at 41 move 120 200      at 42 release 120 200
//   at 50 key escape         at 60 background        at 90 foreground        at 99 quit
//   at 70 touch 3 down 10 20 at 71 touch 3 move 12 20  at 72 touch 3 up 12 20   (finger 3)
//   at 70 press 10 20 finger 3                          (the pointer events finger 3 also makes)
// Blank lines are ignored, and everything from a # to the end of its line is a comment. A line that
// starts with "#@" is a header line of a recording (its settings; see InputRecorder in app/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Platform.h"

namespace tamago {

// Far above any real script; a larger file is not read.
inline constexpr size_t kMaxInputScriptBytes = size_t{16} << 20;

struct ScriptEvent {
    uint64_t frame = 0;
    enum class Kind {
        Press,
        Release,
        Move,
        Back,
        Background,
        Foreground,
        Quit,
        TouchDown,
        TouchMove,
        TouchUp
    } kind = Kind::Press;
    // Window pixels from the top-left. Doubles, so a recorded position comes back to the very float
    // the engine saw once it is turned round to count from the bottom.
    double x = 0, y = 0;
    int touchId = 0;  // the finger of touch events, and of the pointer events a finger makes
};

struct InputScript {
    std::vector<ScriptEvent> events;  // in frame order
    std::vector<std::string> header;  // the text after "#@ " of each header line, in order
    // Parses the text; on failure answers false with "line N: message" in `error`, where any words
    // quoted from the line have their control bytes escaped (\x00) and are cut to a readable length.
    static bool parse(const std::string& text, InputScript& out, std::string& error);
};

}  // namespace tamago
