// Selection-list touch queries over the system object's touch state.
#include "lib/script/TouchQueries.h"

#include "lib/core/QabLib_GSystem.h"

namespace tamago::touchq {

namespace {

bool inside(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h) {
    return x <= px && px <= x + w && y <= py && py <= y + h;
}

bool validSlot(int32_t slot) {
    return slot >= 0 && slot < QabLib_GSystem::TOUCH_MAX;
}

}  // namespace

int32_t checkStartRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!gs.isEnableTouch) return 0;
    for (int i = 0; i < QabLib_GSystem::TOUCH_MAX; ++i) {
        if (gs.ppTimer[i] != 0 && inside(gs.ppSx[i], gs.ppSy[i], x, y, w, h)) {
            gs.ctPP = i;
            return 1;
        }
    }
    return 0;
}

int32_t checkTouchRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!gs.isEnableTouch) return 0;
    for (int i = 0; i < QabLib_GSystem::TOUCH_MAX; ++i) {
        if (gs.ppTimer[i] != 0 && inside(gs.ppEx[i], gs.ppEy[i], x, y, w, h)) {
            gs.ctPP = i;
            return 1;
        }
    }
    return 0;
}

int32_t checkPushRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!gs.isEnableTouch) return 0;
    for (int i = 0; i < QabLib_GSystem::TOUCH_MAX; ++i) {
        if (gs.ppReleased[i] && inside(gs.ppSx[i], gs.ppSy[i], x, y, w, h) &&
            inside(gs.ppEx[i], gs.ppEy[i], x, y, w, h)) {
            gs.ctPP = i;
            return 1;
        }
    }
    return 0;
}

int32_t checkTouchTapRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!gs.isEnableTouch) return 0;
    for (int i = 0; i < QabLib_GSystem::TOUCH_MAX; ++i) {
        if (gs.ppClicked[i] && inside(gs.ppClickX[i], gs.ppClickY[i], x, y, w, h)) {
            gs.ctPP = i;
            return 2;
        }
    }
    return checkTouchRect(gs, x, y, w, h);
}

void disableTouch(QabLib_GSystem& gs) {
    gs.isEnableTouch = false;
}

bool pressed(const QabLib_GSystem& gs, int32_t slot) {
    return validSlot(slot) && gs.ppTimer[slot] != 0;
}
int32_t currentSlot(const QabLib_GSystem& gs) {
    return gs.ctPP;
}
int32_t presentY(const QabLib_GSystem& gs, int32_t slot) {
    return validSlot(slot) ? gs.ppEy[slot] : 0;
}
int32_t previousY(const QabLib_GSystem& gs, int32_t slot) {
    return validSlot(slot) ? gs.ppOldY[slot] : 0;
}

}  // namespace tamago::touchq
