// Command codes of the event interpreter's base set; codes from EV_BASE_EVENT_LENGTH up belong to
// subclasses (the adventure layer uses 500 and up).
#pragma once

#include <cstdint>

namespace tamago {

struct QabLib_EventHeader {
    static constexpr int32_t EV_NULL = 0;
    static constexpr int32_t EV_FINISH = 1;
    static constexpr int32_t EV_JUMP = 2;
    static constexpr int32_t EV_CALL_BLOCK = 3;
    static constexpr int32_t EV_BACK_BLOCK = 4;
    static constexpr int32_t EV_CHECK_NUMBER = 5;
    static constexpr int32_t EV_START_EVENT = 6;
    static constexpr int32_t EV_CHANGE_EVENT = 7;
    static constexpr int32_t EV_START_SUB_EVENT = 8;
    static constexpr int32_t EV_WAIT = 9;
    static constexpr int32_t EV_EF_ON = 10;
    static constexpr int32_t EV_EF_OFF = 11;
    static constexpr int32_t EV_SET_INT = 12;
    static constexpr int32_t EV_SET_PLAYER = 13;
    static constexpr int32_t EV_CHECK_INT = 14;
    static constexpr int32_t EV_CHECK_PLAYER = 15;
    static constexpr int32_t EV_SET_PTOI = 16;
    static constexpr int32_t EV_SET_ITOP = 17;
    static constexpr int32_t EV_SET_ITOI = 18;
    static constexpr int32_t EV_SET_PTOP = 19;
    static constexpr int32_t EV_ADD_INT = 20;
    static constexpr int32_t EV_ADD_PLAYER = 21;
    static constexpr int32_t EV_TALK = 22;
    static constexpr int32_t EV_SELECT = 23;
    static constexpr int32_t EV_ACTIVE_LIST = 24;
    static constexpr int32_t EV_DELETE_LIST = 25;
    static constexpr int32_t EV_ON_LIST = 26;
    static constexpr int32_t EV_OFF_LIST = 27;
    static constexpr int32_t EV_BASE_EVENT_LENGTH = 28;
};

}  // namespace tamago
