// The system object's save transform over the build settings read from its engine's resources.
#include "engine/Engine.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {

const QabSaveKeySettings& QabLib_GSystem::saveKeySettings() {
    if (!saveKeys_) saveKeys_ = parseSaveKeySettings(engine_.resources().readText(kQabSettingsPath));
    return *saveKeys_;
}

QabBytes QabLib_GSystem::bytesToAESEncodeBytes(std::span<const uint8_t> src, bool encodeFlag) {
    return qabAesTransform(saveKeySettings(), src, encodeFlag);
}

}  // namespace tamago
