// Component kinds of the app shell and the title screen, by the names scene files use.
#include "game/shell/ShellKinds.h"

#include "game/shell/GameManager.h"
#include "game/shell/GameTitleControllerScript.h"
#include "game/shell/ManagerObjectScript.h"
#include "game/shell/SceneChangeManager.h"
#include "game/shell/ScreenFitting.h"
#include "game/shell/TitleButtons.h"

namespace tamago {

void registerShellKinds(Registry& registry) {
    registry.add<ManagerObjectScript>("ManagerObjectScript");
    registry.add<GameManager>("GameManager");
    registry.add<SoundManager>("SoundManager");
    registry.add<SceneChangeManager>("SceneChangeManager");
    registry.add<SceneChangeButtonScript>("SceneChangeButtonScript")
        .field("nextSecneName", &SceneChangeButtonScript::nextSecneName)
        .op("OnClickButton", &SceneChangeButtonScript::OnClickButton);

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

    using Title = GameTitleControllerScript;
    registry.add<Title>("GameTitleControllerScript")
        .field("goOptionCanvas", &Title::goOptionCanvas)
        .field("goAppQuitCanvas", &Title::goAppQuitCanvas)
        .field("goAppStartCanvas", &Title::goAppStartCanvas)
        .field("goOptionSliderBGM", &Title::goOptionSliderBGM)
        .field("goOptionSliderSE", &Title::goOptionSliderSE)
        .field("goGameLoadingImage", &Title::goGameLoadingImage)
        .field("goTamagoNormal", &Title::goTamagoNormal)
        .field("goTamagoGold", &Title::goTamagoGold)
        .field("goTamagoWaku", &Title::goTamagoWaku)
        .op("ClickTamago", &Title::ClickTamago)
        .op("OpenOptionCanvas", &Title::OpenOptionCanvas)
        .op("SetBGMVolume", &Title::SetBGMVolume)
        .op("SetSEVolume", &Title::SetSEVolume)
        .op("CloseOptionCanvas", &Title::CloseOptionCanvas)
        .op("OpenAppQuitCanvas", &Title::OpenAppQuitCanvas)
        .op("CloseAppQuitCanvas", &Title::CloseAppQuitCanvas)
        .op("CloseApp", &Title::CloseApp)
        .op("PlayButtonSE", &Title::PlayButtonSE);
    registry.add<title_btn_start1>("title_btn_start1")
        .op("OnClickButtonStart", &title_btn_start1::OnClickButtonStart)
        .op("OnClickButtonCollection", &title_btn_start1::OnClickButtonCollection)
        .op("OnClickButtonDataDelete", &title_btn_start1::OnClickButtonDataDelete)
        .op("UserSave", &title_btn_start1::UserSave)
        .op("UserLoad", &title_btn_start1::UserLoad);
    registry.add<title_btn_privacy>("title_btn_privacy")
        .op("OnClickButtonPrivacy", &title_btn_privacy::OnClickButtonPrivacy);
    registry.add<SpriteButtonOptionScript>("SpriteButtonOptionScript")
        .field("goOptionCanvas", &SpriteButtonOptionScript::goOptionCanvas)
        .op("OnClickButton", &SpriteButtonOptionScript::OnClickButton);
    registry.add<SpriteButtonScript>("SpriteButtonScript").field("m_OnClick", &SpriteButtonScript::m_OnClick);
    registry.add<CanvasOnOffScript>("CanvasOnOffScript")
        .op("OnButton", &CanvasOnOffScript::OnButton)
        .op("showPromoBannerView", &CanvasOnOffScript::showPromoBannerView);
    registry.add<ButtonLabelPressScript>("ButtonLabelPressScript")
        .field("pressedOffset", &ButtonLabelPressScript::pressedOffset);
    registry.add<LangAutoChangeScript>("LangAutoChangeScript")
        .field("sprite", &LangAutoChangeScript::sprite)
        .field("text", &LangAutoChangeScript::text);
}

}  // namespace tamago
