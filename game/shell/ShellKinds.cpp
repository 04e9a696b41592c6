// Component kinds of the app shell (managers, scene change, screen fitting), by the names scene files use.
#include "game/shell/ShellKinds.h"

#include "game/shell/GameManager.h"
#include "game/shell/ManagerObjectScript.h"
#include "game/shell/SceneChangeManager.h"
#include "game/shell/ScreenFitting.h"

namespace tamago {

// Fills the registry with the shell's components, tying each name to a C++ type and to the members
// reachable by name. Fields are bound through member pointers and button operations through op.
// The strings are a contract with the scene data: a C++ member can be renamed freely, but changing
// its string breaks scenes that use it.
void registerShellKinds(Registry& registry) {
    registry.add<ManagerObjectScript>("ManagerObjectScript");
    registry.add<GameManager>("GameManager");
    registry.add<SoundManager>("SoundManager");
    registry.add<SceneChangeManager>("SceneChangeManager");
    // The target scene is a field, so one component type can serve buttons leading to different
    // scenes.
    registry.add<SceneChangeButtonScript>("SceneChangeButtonScript")
        .field("nextSecneName", &SceneChangeButtonScript::nextSecneName)
        .op("OnClickButton", &SceneChangeButtonScript::OnClickButton);

    // virtualWidth and virtualHeight are results: MainCamera::update overwrites them through Fit,
    // so a value set here does not last. The inscribed sizes are the inputs.
    registry.add<MainCamera>("MainCamera")
        .field("inscribedVirtualWidth", &MainCamera::inscribedVirtualWidth)
        .field("inscribedVirtualHeight", &MainCamera::inscribedVirtualHeight)
        .field("virtualWidth", &MainCamera::virtualWidth)
        .field("virtualHeight", &MainCamera::virtualHeight);
    registry.add<SetCanvasBounds>("SetCanvasBounds")
        .field("m_TargetPanels", &SetCanvasBounds::m_TargetPanels)
        .field("sideOnly", &SetCanvasBounds::sideOnly)
        .field("topButtomOnly", &SetCanvasBounds::topButtomOnly);
    registry.add<SetCanvasBounds_OnlyX>("SetCanvasBounds_OnlyX").base<SetCanvasBounds>();
    // Names SetCanvasBounds as its base and lists just the field it adds; the panel list is
    // declared there.
    registry.add<SetCanvasBounds_RateX>("SetCanvasBounds_RateX")
        .base<SetCanvasBounds>()
        .field("m_rateX", &SetCanvasBounds_RateX::m_rateX);
    registry.add<SetCanvasBounds_ScallY>("SetCanvasBounds_ScallY").base<SetCanvasBounds>();
    registry.add<SafeAreaCorrect>("SafeAreaCorrect")
        .field("m_UseSetPosition", &SafeAreaCorrect::m_UseSetPosition)
        .field("m_SetPosition", &SafeAreaCorrect::m_SetPosition)
        .field("m_UseAddPosition", &SafeAreaCorrect::m_UseAddPosition)
        .field("m_AddPosition", &SafeAreaCorrect::m_AddPosition);
    registry.add<CanvasFitScript>("CanvasFitScript");
    registry.add<WideScreenPlace>("WideScreenPlace")
        .field("minAspect", &WideScreenPlace::minAspect)
        .field("wideAnchoredPosition", &WideScreenPlace::wideAnchoredPosition)
        .field("wideScale", &WideScreenPlace::wideScale);
}

}  // namespace tamago
