// What the scripting layer's fuzz programs link in place of the engine-bound parts of the library
// core: no resource folder (event bytes are handed in), no pointer (every touch check answers 0) and
// no screen (text has no width and is not drawn).
#include <optional>

#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/script/TouchQueries.h"

namespace tamago {

std::optional<QabBytes> QabLib_GSystem::getLoadResourceBuffer(std::string_view) const {
    return std::nullopt;
}

float QabLib_Graphics::GUIGetRectStr_Notw(std::string_view) const {
    return 0;
}
void QabLib_Graphics::drawString(std::string_view, float, float, int32_t) {}
void QabLib_Graphics::setColor(uint32_t) {}

namespace touchq {

int32_t checkStartRect(QabLib_GSystem&, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t checkTouchRect(QabLib_GSystem&, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t checkPushRect(QabLib_GSystem&, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t checkTouchTapRect(QabLib_GSystem&, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
void disableTouch(QabLib_GSystem&) {}
bool pressed(const QabLib_GSystem&, int32_t) {
    return false;
}
int32_t currentSlot(const QabLib_GSystem&) {
    return -1;
}
int32_t presentY(const QabLib_GSystem&, int32_t) {
    return 0;
}
int32_t previousY(const QabLib_GSystem&, int32_t) {
    return 0;
}

}  // namespace touchq
}  // namespace tamago
