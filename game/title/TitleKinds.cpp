// Component kinds of the title screen and its small buttons, by the names scene files use.
#include "game/title/TitleKinds.h"

#include "game/title/GameTitleControllerScript.h"
#include "game/title/TitleButtons.h"

namespace tamago {

// Describes each component kind to the registry by tying a text name to a C++ type and chaining
// that type's bound members onto the entry. A `field` call pairs a name with a pointer to a data
// member, and an `op` call pairs one with a pointer to a member function. The function keeps no
// state of its own: everything goes into the registry passed in.
void registerTitleKinds(Registry& registry) {
    using Title = GameTitleControllerScript;
    // The strings are independent of the C++ identifiers. Renaming a member in the code leaves its
    // string as it was, and scene files use the string, so a changed string needs the scene files
    // changed with it.
    registry.add<Title>("GameTitleControllerScript")
        .field("goOptionCanvas", &Title::goOptionCanvas)
        .field("goAppQuitCanvas", &Title::goAppQuitCanvas)
        .field("goAppStartCanvas", &Title::goAppStartCanvas)
        .field("goOptionSliderBGM", &Title::goOptionSliderBGM)
        .field("goOptionSliderSE", &Title::goOptionSliderSE)
        .field("goGameLoadingImage", &Title::goGameLoadingImage)
        .field("goOptionExportLabel", &Title::goOptionExportLabel)
        .field("goOptionImportLabel", &Title::goOptionImportLabel)
        .field("goOptionReportButton", &Title::goOptionReportButton)
        .field("goTamagoNormal", &Title::goTamagoNormal)
        .field("goTamagoGold", &Title::goTamagoGold)
        .field("goTamagoWaku", &Title::goTamagoWaku)
        .op("ClickTamago", &Title::ClickTamago)
        .op("OpenOptionCanvas", &Title::OpenOptionCanvas)
        .op("ExportSave", &Title::ExportSave)
        .op("ImportSave", &Title::ImportSave)
        .op("SendReport", &Title::SendReport)
        .op("SetBGMVolume", &Title::SetBGMVolume)
        .op("SetSEVolume", &Title::SetSEVolume)
        .op("CloseOptionCanvas", &Title::CloseOptionCanvas)
        .op("OpenAppQuitCanvas", &Title::OpenAppQuitCanvas)
        .op("CloseAppQuitCanvas", &Title::CloseAppQuitCanvas)
        .op("CloseApp", &Title::CloseApp)
        .op("PlayButtonSE", &Title::PlayButtonSE);
    // Only operations are bound for this kind, so the entry offers scene files no field to set.
    registry.add<title_btn_start1>("title_btn_start1")
        .op("OnClickButtonStart", &title_btn_start1::OnClickButtonStart)
        .op("OnClickButtonCollection", &title_btn_start1::OnClickButtonCollection)
        .op("OnClickButtonDataDelete", &title_btn_start1::OnClickButtonDataDelete)
        .op("UserSave", &title_btn_start1::UserSave)
        .op("UserLoad", &title_btn_start1::UserLoad);
    registry.add<title_btn_privacy>("title_btn_privacy")
        .op("OnClickButtonPrivacy", &title_btn_privacy::OnClickButtonPrivacy);
    // This binding is separate from the title controller's goOptionCanvas. The two kinds share
    // only the name, so each component needs its own value.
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
