// Component kinds of the app shell and the title screen, by the names scene files use.
#include "game/shell/ShellKinds.h"

#include "game/shell/GameManager.h"
#include "game/shell/ManagerObjectScript.h"
#include "game/shell/SceneChangeManager.h"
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
    registry.add<LangAutoChangeScript>("LangAutoChangeScript")
        .field("sprite", &LangAutoChangeScript::sprite)
        .field("text", &LangAutoChangeScript::text);
}

}  // namespace tamago
