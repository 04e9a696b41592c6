// The command table: names, codes and operand types of the base set (0-27) and the adventure set
// (500-541).
#include "tools/evasm/src/Commands.h"

#include <algorithm>

namespace tamago::evasm {

namespace {

using enum Operand;

const std::vector<Command>& table() {
    static const std::vector<Command> t = {
        {0, "null", {}},
        {1, "finish", {}},
        {2, "jump", {Block, I16}},
        {3, "call_block", {Block, I16}},
        {4, "back_block", {}},
        {5, "check_number", {BlockList}},
        {6, "start_event", {Str, Str, I16}},
        {7, "change_event", {Str, Str, I16}},
        {8, "start_sub_event", {Str, Str, I16}},
        {9, "wait", {U16}},
        {10, "ef_on", {I16}},
        {11, "ef_off", {I16}},
        {12, "set_int", {I16, I32}},
        {13, "set_player", {I16, I32}},
        {14, "check_int", {I16, I32, I32, Block}},
        {15, "check_player", {I16, I32, I32, Block}},
        {16, "set_ptoi", {U16, U16}},
        {17, "set_itop", {U16, U16}},
        {18, "set_itoi", {U16, U16}},
        {19, "set_ptop", {U16, U16}},
        {20, "add_int", {U16, I32, I32, I32}},
        {21, "add_player", {U16, I32, I32, I32}},
        {22, "talk", {Str, Str}},
        // list, style, cancel, x, y, width, rows, columns, [items], [extra items]
        {23, "select", {U8, U8, U8, I16, I16, I16, U8, U8, Items, Items}},
        {24, "active_list", {U8}},
        {25, "delete_list", {U8}},
        {26, "on_list", {U8}},
        {27, "off_list", {U8}},
        {500, "quake", {U16}},
        {501, "fad", {U16, U16}},
        {502, "flash", {I16, I16, U16}},
        {503, "vibration", {U16}},
        {504, "play_se", {U16}},
        {505, "play_bgm", {Str, U16}},
        {506, "stop_bgm", {U16}},
        {507, "change_volume", {U16, U16}},
        {508, "disp_mode", {U16}},
        {509, "talk_sound", {I16, I16}},
        {510, "talk_mode", {U8}},
        {511, "talk_speed", {U16}},
        {512, "talk_row", {U16}},
        {513, "talk_pos", {U16, U16, U16}},
        {514, "talk_line_space", {U16}},
        {515, "talk_line_width", {U16}},
        {516, "talk_auto", {U16}},
        {517, "text_shadow", {Shadow}},
        {518, "load_anime", {U16}},
        {519, "on_anime", {U16, U16, U16, U16, U8}},
        {520, "off_anime", {U16}},
        {521, "del_anime", {U16}},
        {522, "set_malti_talk", {U16}},
        {523, "set_bg", {U8, Str}},
        {524, "move_bg", {U8, U16, U16}},
        {525, "scale_bg", {U8, U16, U16, U16, U16}},
        {526, "disparea_bg", {U8, U16, U16, U16, U16}},
        {527, "load_face", {U16}},
        {528, "on_face", {U16, U16, U16, U16}},
        {529, "off_face", {U16, U16}},
        {530, "del_face", {U16}},
        {531, "move_face", {U16, U16, U16}},
        {532, "change_face", {U16, U16, U16}},
        {533, "scale_face", {U16, U16, U16}},
        {534, "alpha_face", {U16, U16, U16}},
        {535, "rename_face", {U16, Str}},
        {536, "flip_face", {U16, U16}},
        {537, "move_anime", {U16, U16, U16, U16}},
        {538, "action_anime", {U16, U16}},
        {539, "change_action_anime", {U16, U16}},
        {540, "set_telop", {Telop}},
        {541, "roll_telop", {}},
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
