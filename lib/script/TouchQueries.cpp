// Selection-list touch queries, answered by the system object's own checks.
#include "lib/script/TouchQueries.h"

#include "lib/core/QabLib_GSystem.h"

namespace tamago::touchq {

namespace {

// Passes rectangle checks and the touch switch-off to the system object, and reads its per-slot
// touch state back. A caller runs a check, takes the slot from currentSlot, then asks pressed,
// presentY or previousY about it. These three test the number against 0 to TOUCH_MAX - 1 before
// indexing.
bool validSlot(int32_t slot) {
    return slot >= 0 && slot < QabLib_GSystem::TOUCH_MAX;
}

}  // namespace

int32_t checkStartRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    return gs.checkStartRect(x, y, w, h);
}
int32_t checkTouchRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    return gs.checkTouchRect(x, y, w, h);
}
int32_t checkPushRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    return gs.checkPushRect(x, y, w, h);
}
int32_t checkTouchTapRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h) {
    return gs.checkTouchTapRect(x, y, w, h);
}
void disableTouch(QabLib_GSystem& gs) {
    gs.disableTouch();
}

bool pressed(const QabLib_GSystem& gs, int32_t slot) {
    return validSlot(slot) && gs.ppTimer[slot] != 0;
}
int32_t currentSlot(const QabLib_GSystem& gs) {
    return gs.ctPP;
}
// An out-of-range slot answers 0, which is also a possible y, so ask pressed first.
int32_t presentY(const QabLib_GSystem& gs, int32_t slot) {
    return validSlot(slot) ? gs.ppEy[slot] : 0;
}
int32_t previousY(const QabLib_GSystem& gs, int32_t slot) {
    return validSlot(slot) ? gs.ppOldY[slot] : 0;
}

}  // namespace tamago::touchq
