// The touch-system queries that selection lists ask of the system object, in one place: each answers
// as the system object's check of the same name and, on success, records the slot it found in ctPP.
#pragma once

#include <cstdint>

namespace tamago {

class QabLib_GSystem;

namespace touchq {

int32_t checkStartRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t checkTouchRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t checkPushRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t checkTouchTapRect(QabLib_GSystem& gs, int32_t x, int32_t y, int32_t w, int32_t h);
void disableTouch(QabLib_GSystem& gs);
// The slot found by the last successful check: still pressed, present y, previous y.
bool pressed(const QabLib_GSystem& gs, int32_t slot);
int32_t currentSlot(const QabLib_GSystem& gs);
int32_t presentY(const QabLib_GSystem& gs, int32_t slot);
int32_t previousY(const QabLib_GSystem& gs, int32_t slot);

}  // namespace touchq
}  // namespace tamago
