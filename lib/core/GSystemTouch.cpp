// Touch and click tracking over five slots, the key pad and the debug rectangles of the system object.
// Raised events (click, flick, release) become visible to the checks at the next setClicked and stay
// for exactly one frame.
#include <cstdlib>

#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"

namespace tamago {

namespace {
// Follows touches slot by slot and answers whether they hit a rectangle. The touch events keep
// start, latest point, movement and a press stamp; touchesEnded judges these and raises flags,
// which setClicked hands to the checks, so it has to run once per frame ahead of them. The
// rectangle checks for one or any slot note the slot that hit in ctPP and, while drCheck is on,
// list their rectangle for drDraw, where these constants pick the colour from drCol.
constexpr int kColTouch = 0, kColClick = 1, kColPush = 2, kColStart = 3;
}

// --- events --------------------------------------------------------------------------------------------

void QabLib_GSystem::touchesBegan(int pos, int32_t id, int32_t x, int32_t y) {
    if (!validTouch(pos)) return;
    const size_t i = size_t(pos);
    mTouch[i] = id;
    ppSx[i] = ppEx[i] = ppOldX[i] = x;
    ppSy[i] = ppEy[i] = ppOldY[i] = y;
    ppMx[i] = ppMy[i] = 0;
    // touchesEnded measures the hold time from this stamp, and checkStartRectMulti sorts by it.
    ppTimer[i] = tickNow();
}

void QabLib_GSystem::touchesMoved(int pos, int32_t x, int32_t y) {
    if (!validTouch(pos)) return;
    const size_t i = size_t(pos);
    ppOldX[i] = ppEx[i];
    ppOldY[i] = ppEy[i];
    ppEx[i] = x;
    ppEy[i] = y;
    // The steps are signed, so the sum is the net movement and not the length of the path: from x
    // 10 to 15 and back to 12 gives 5, then 2.
    ppMx[i] += ppEx[i] - ppOldX[i];
    ppMy[i] += ppEy[i] - ppOldY[i];
}

void QabLib_GSystem::touchesEnded(int pos, int32_t, int32_t x, int32_t y) {
    // A negative id marks a slot with no touch, so a second end for the same touch does nothing.
    if (!validTouch(pos) || mTouch[size_t(pos)] < 0) return;
    const size_t i = size_t(pos);
    const int64_t held = tickNow() - ppTimer[i];
    const bool stamped = ppTimer[i] != 0;  // clickCancel took the stamp: the touch counts as nothing
    // The click compares the latest point known before this event with the start.
    if (stamped && held < clickTime && std::abs(ppEx[i] - ppSx[i]) < clickPremissible &&
        std::abs(ppEy[i] - ppSy[i]) < clickPremissible) {
        ppClick[i] = true;
        ppClickX[i] = x;
        ppClickY[i] = y;
    }
    // This must come after the click test and before the flick test, which needs the final point.
    // A finger that stays put and jumps only in its last event can therefore raise both click and
    // flick.
    touchesMoved(pos, x, y);
    // A release depends on time alone, however far the finger went; pushedIn checks the two end
    // points later.
    if (stamped && held < tapTime) ppRelease[i] = true;
    if (stamped && held < clickTime && (ppEx[i] != ppSx[i] || ppEy[i] != ppSy[i])) ppFlick[i] = true;
    ppTimer[i] = 0;
    mTouch[i] = -1;
}

// The slot is freed without raising any event.
void QabLib_GSystem::touchesCancelled(int pos) {
    if (!validTouch(pos) || mTouch[size_t(pos)] < 0) return;
    mTouch[size_t(pos)] = -1;
    ppTimer[size_t(pos)] = 0;
}

void QabLib_GSystem::setClicked() {
    for (size_t i = 0; i < size_t(TOUCH_MAX); ++i) {
        // Plain assignment also drops last frame's events. Two clicks raised in one slot between
        // calls count as one.
        ppClicked[i] = ppClick[i];
        ppFlicked[i] = ppFlick[i];
        ppReleased[i] = ppRelease[i];
        ppClick[i] = ppFlick[i] = ppRelease[i] = false;
    }
}

// Only flags already handed to the checks are cleared; a click raised since the last setClicked
// still appears at the next one.
void QabLib_GSystem::ppClr() {
    ppClicked.fill(false);
    ppReleased.fill(false);
}

// The touches stay down, but with a stamp of 0 they end without click, flick or release. The next
// touchesBegan stamps its slot afresh.
void QabLib_GSystem::clickCancel() {
    ppTimer.fill(0);
}

// --- checks ----------------------------------------------------------------------------------------------

bool QabLib_GSystem::clickedIn(int pos, int32_t x, int32_t y, int32_t w, int32_t h) const {
    const size_t i = size_t(pos);
    // The point tested is where the finger lifted, not where it went down. `pos` is not checked
    // here; the callers pass a valid slot.
    return ppClicked[i] && inside(ppClickX[i], ppClickY[i], x, y, w, h);
}

bool QabLib_GSystem::pushedIn(int pos, int32_t x, int32_t y, int32_t w, int32_t h) const {
    const size_t i = size_t(pos);
    // Press and lift must both lie inside, while the path between them may leave the rectangle.
    return ppReleased[i] && inside(ppSx[i], ppSy[i], x, y, w, h) && inside(ppEx[i], ppEy[i], x, y, w, h);
}

// The lowest slot with a click wins, and ctPP keeps its former value when there is none.
int32_t QabLib_GSystem::checkClick() {
    if (!isEnableTouch) return 0;
    for (int i = 0; i < TOUCH_MAX; ++i)
        if (ppClicked[size_t(i)]) return ctPP = i, 1;
    return 0;
}

int32_t QabLib_GSystem::checkTouch() const {
    if (!isEnableTouch) return 0;
    for (int i = 0; i < TOUCH_MAX; ++i)
        if (pressed(i)) return 1;
    return 0;
}

int32_t QabLib_GSystem::checkAnySlot(SlotTest hit, int32_t color, int32_t x, int32_t y, int32_t w,
                                     int32_t h) {
    if (!isEnableTouch) return 0;
    // The rectangle is listed before the test, so misses are drawn too; with touch disabled
    // nothing is listed.
    if (drCheck) drSet(color, x, y, w, h);
    for (int i = 0; i < TOUCH_MAX; ++i)
        if ((this->*hit)(i, x, y, w, h)) return ctPP = i, 1;
    return 0;
}

int32_t QabLib_GSystem::checkOneSlot(int pos, SlotTest hit, int32_t color, int32_t x, int32_t y, int32_t w,
                                     int32_t h) {
    if (!isEnableTouch || !validTouch(pos)) return 0;
    if (drCheck) drSet(color, x, y, w, h);
    return (this->*hit)(pos, x, y, w, h) ? (ctPP = pos, 1) : 0;
}

int32_t QabLib_GSystem::checkClickRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkAnySlot(&QabLib_GSystem::clickedIn, kColClick, x, y, w, h);
}

int32_t QabLib_GSystem::checkPushRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkAnySlot(&QabLib_GSystem::pushedIn, kColPush, x, y, w, h);
}

// With w = 100 the left edge moves out by 5 and the width becomes 130, so the right edge moves out
// by 25. Below a width of 50 the left edge moves inward instead: w = 20 gives x + 3 and a width of
// 34.
int32_t QabLib_GSystem::checkPushRect(int32_t x, int32_t y, int32_t w, int32_t h, bool bigCheck) {
    if (!bigCheck) return checkPushRect(x, y, w, h);
    // Grows by w/10 - 5 to the left and w/10 + 15 to the right (and likewise vertically), as callers expect.
    return checkPushRect(x - w / 10 + 5, y - h / 10 + 5, w + (2 * w) / 10 + 10, h + (2 * h) / 10 + 10);
}

int32_t QabLib_GSystem::checkStartRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkAnySlot(&QabLib_GSystem::startedIn, kColStart, x, y, w, h);
}

int32_t QabLib_GSystem::checkTouchRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkAnySlot(&QabLib_GSystem::touchingIn, kColTouch, x, y, w, h);
}

int32_t QabLib_GSystem::checkTouchTapRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!isEnableTouch) return 0;
    if (drCheck) drSet(kColTouch, x, y, w, h);
    // The click is asked for first so that 2 wins over a finger still resting in the rectangle,
    // which gives 1.
    if (checkClickRect(x, y, w, h)) return 2;
    for (int i = 0; i < TOUCH_MAX; ++i)
        if (touchingIn(i, x, y, w, h)) return ctPP = i, 1;
    return 0;
}

int32_t QabLib_GSystem::checkStartRectMulti(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!isEnableTouch) return 0;
    ppNowNumber = 0;
    for (int slot = 0; slot < TOUCH_MAX; ++slot) {
        if (!startedIn(slot, x, y, w, h)) continue;
        // Insertion by press stamp; a strictly earlier stamp goes first, so equal stamps keep slot order.
        int carried = slot;
        // Once `carried` finds its place, each later entry moves one step back. With stamps 50, 30
        // and 40 in slots 0 to 2, ppNow grows from 0 to 1, 0 and then to 1, 2, 0.
        for (int k = 0; k < ppNowNumber; ++k) {
            const int listed = ppNow[size_t(k)];
            if (ppTimer[size_t(carried)] < ppTimer[size_t(listed)]) {
                ppNow[size_t(k)] = carried;
                carried = listed;
            }
        }
        ppNow[size_t(ppNowNumber++)] = carried;
    }
    return ppNowNumber;
}

int32_t QabLib_GSystem::checkClickRectOne(int i, int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkOneSlot(i, &QabLib_GSystem::clickedIn, kColClick, x, y, w, h);
}

int32_t QabLib_GSystem::checkPushRectOne(int j, int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkOneSlot(j, &QabLib_GSystem::pushedIn, kColPush, x, y, w, h);
}

int32_t QabLib_GSystem::checkStartRectOne(int num, int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkOneSlot(num, &QabLib_GSystem::startedIn, kColStart, x, y, w, h);
}

int32_t QabLib_GSystem::checkTouchRectOne(int num, int32_t x, int32_t y, int32_t w, int32_t h) {
    return checkOneSlot(num, &QabLib_GSystem::touchingIn, kColTouch, x, y, w, h);
}

// Runs back and forth over 0 to max - 1, showing each end twice: max 4 gives 0 1 2 3 3 2 1 0 0.
// Timer 5 has q = 1 and r = 1, hence 4 - 1 - 1 = 2.
int32_t QabLib_GSystem::getReturnPos(int32_t timer, int32_t max) {
    if (timer < 0 || max <= 0) return 0;
    const int32_t q = timer / max, r = timer - q * max;
    return q % 2 == 0 ? r : max - 1 - r;
}

// --- key pad ---------------------------------------------------------------------------------------------

void QabLib_GSystem::keyPressed(int keyCode) {
    if (keyCode != kEscapeKey) return;
    button = pushBack;
    pressing |= pushBack;
    fPBtn = true;
}

void QabLib_GSystem::keyReleased(int keyCode) {
    if (keyCode == kEscapeKey) pressing &= ~pushBack;
}

// `pressing` lasts while the key is down and `button` until it is read here, so a press and
// release between two reads is still reported once.
int32_t QabLib_GSystem::getKeyPadState() {
    const int32_t state = pressing | button;
    button = 0;
    return state;
}

// --- debug rectangles ------------------------------------------------------------------------------------

void QabLib_GSystem::drSet(int32_t color, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Rectangles beyond DRRECT_MAX are dropped.
    if (drRectNumber < 0 || drRectNumber >= DRRECT_MAX) return;
    if (drRect.size() < size_t(DRRECT_MAX)) drRect.resize(size_t(DRRECT_MAX));
    drRect[size_t(drRectNumber++)] = {color, x, y, w, h};
}

void QabLib_GSystem::drDraw(QabLib_Graphics& g) const {
    // The count is limited to the list's real size, which may still be 0 before the first drSet.
    const int n = std::min<int>(drRectNumber, int(drRect.size()));
    for (int k = 0; k < n; ++k) {
        const auto& r = drRect[size_t(k)];
        if (r[0] < 0 || r[0] >= int(drCol.size())) continue;
        const auto& c = drCol[size_t(r[0])];
        g.setColor(c[0], c[1], c[2], 196);
        g.drawRect(float(r[1]), float(r[2]), float(r[3]), float(r[4]));
    }
    // Later drawing starts from full alpha rather than the 196 used for the rectangles.
    g.setAlpha(255);
}

}  // namespace tamago
