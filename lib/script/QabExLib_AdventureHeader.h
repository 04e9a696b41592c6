// Constants of the adventure layer: its command codes (500-541), display and talk modes, the fade
// types drawn by fadProc, and the telop's line limit.
#pragma once

#include <cstdint>

namespace tamago {

struct QabExLib_AdventureHeader {
    static constexpr int32_t EV_QUAKE = 500;
    static constexpr int32_t EV_FAD = 501;
    static constexpr int32_t EV_FLASH = 502;
    static constexpr int32_t EV_VIBRATION = 503;
    static constexpr int32_t EV_PLAY_SE = 504;
    static constexpr int32_t EV_PLAY_BGM = 505;
    static constexpr int32_t EV_STOP_BGM = 506;
    static constexpr int32_t EV_CHANGE_VOLUME = 507;
    static constexpr int32_t EV_DISP_MODE = 508;
    static constexpr int32_t EV_TALK_SOUND = 509;
    static constexpr int32_t EV_TALK_MODE = 510;
    static constexpr int32_t EV_TALK_SPEED = 511;
    static constexpr int32_t EV_TALK_ROW = 512;
    static constexpr int32_t EV_TALK_POS = 513;
    static constexpr int32_t EV_TALK_LINE_SPACE = 514;
    static constexpr int32_t EV_TALK_LINE_WIDTH = 515;
    static constexpr int32_t EV_TALK_AUTO = 516;
    static constexpr int32_t EV_TEXT_SHADOW = 517;
    static constexpr int32_t EV_LOAD_ANIME = 518;
    static constexpr int32_t EV_ON_ANIME = 519;
    static constexpr int32_t EV_OFF_ANIME = 520;
    static constexpr int32_t EV_DEL_ANIME = 521;
    static constexpr int32_t EV_SET_MALTI_TALK = 522;
    static constexpr int32_t EV_SET_BG = 523;
    static constexpr int32_t EV_MOVE_BG = 524;
    static constexpr int32_t EV_SCALE_BG = 525;
    static constexpr int32_t EV_DISPAREA_BG = 526;
    static constexpr int32_t EV_LOAD_FACE = 527;
    static constexpr int32_t EV_ON_FACE = 528;
    static constexpr int32_t EV_OFF_FACE = 529;
    static constexpr int32_t EV_DEL_FACE = 530;
    static constexpr int32_t EV_MOVE_FACE = 531;
    static constexpr int32_t EV_CHANGE_FACE = 532;
    static constexpr int32_t EV_SCALE_FACE = 533;
    static constexpr int32_t EV_ALPHA_FACE = 534;
    static constexpr int32_t EV_RENAME_FACE = 535;
    static constexpr int32_t EV_FLIP_FACE = 536;
    static constexpr int32_t EV_MOVE_ANIME = 537;
    static constexpr int32_t EV_ACTION_ANIME = 538;
    static constexpr int32_t EV_CHANGE_ACTION_ANIME = 539;
    static constexpr int32_t EV_SET_TELOP = 540;
    static constexpr int32_t EV_ROLL_TELOP = 541;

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
