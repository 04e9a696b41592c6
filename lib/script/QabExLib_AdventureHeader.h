// Constants of the adventure layer: its command codes (500-541, from the one command table,
// EventCommands.def), display and talk modes, the fade types drawn by fadProc, the telop's line limit.
#pragma once

#include <cstdint>

namespace tamago {

struct QabExLib_AdventureHeader {
#define EV_ADVENTURE(code, constant, name, ...) static constexpr int32_t constant = code;
#include "lib/script/EventCommands.def"

    static constexpr int32_t DISP_MODE_NORMAL = 0;
    static constexpr int32_t DISP_MODE_SEPIA = 1;
    static constexpr int32_t DISP_MODE_GRAY = 2;

    // Odd types cover the screen (out), even ones uncover it (in).
    static constexpr int32_t FAD_NULL = 0;
    static constexpr int32_t FADOUT_FAST = 1;
    static constexpr int32_t FADIN_FAST = 2;
    static constexpr int32_t FADOUT_NORMAL = 3;
    static constexpr int32_t FADIN_NORMAL = 4;
    static constexpr int32_t FADOUT_SLOW = 5;
    static constexpr int32_t FADIN_SLOW = 6;
    static constexpr int32_t FADOUT_V_LINE = 7;
    static constexpr int32_t FADIN_V_LINE = 8;
    static constexpr int32_t FADOUT_H_LINE = 9;
    static constexpr int32_t FADIN_H_LINE = 10;
    static constexpr int32_t FADOUT_RECT = 11;
    static constexpr int32_t FADIN_RECT = 12;
    static constexpr int32_t FADOUT_FILL = 13;
    static constexpr int32_t FADIN_FILL = 14;
    static constexpr int32_t FADOUT_RIGHT = 15;
    static constexpr int32_t FADIN_RIGHT = 16;
    static constexpr int32_t FADOUT_LEFT = 17;
    static constexpr int32_t FADIN_LEFT = 18;
    static constexpr int32_t FADOUT_DOWN = 19;
    static constexpr int32_t FADIN_DOWN = 20;
    static constexpr int32_t FADOUT_UP = 21;
    static constexpr int32_t FADIN_UP = 22;

    static constexpr int32_t TALK_SOUND_FIRST = 0;
    static constexpr int32_t TALK_SOUND_EVERY = 1;

    static constexpr int32_t TALK_MODE_WINDOW = 0;
    static constexpr int32_t TALK_MODE_BALLOON = 1;
    static constexpr int32_t TALK_MODE_SUBTITLE = 2;

    static constexpr int32_t TELOP_MAX = 100;
};

}  // namespace tamago
