// The title screen's small components: the start and collection buttons, the privacy link, the
// options button, the sprite button, the canvas switcher and the per-language picture or text chooser.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/KindInfo.h"
#include "engine/Render.h"
#include "engine/ui/EventSystem.h"
#include "game/shell/SceneChangeManager.h"

namespace tamago {

class title_btn_start1 : public OffDuringSceneChange {
  public:
    void start() override;
    void OnClickButtonStart();
    void OnClickButtonCollection();
    void OnClickButtonDataDelete() {}
    void UserSave();
    void UserLoad();

    // The button registers itself with the game manager on the first visit of a run only.
    static bool CreateFlag() { return createFlag; }
    static void BeginNewRun() { createFlag = false; }

  private:
    static inline bool createFlag = false;
};

class title_btn_privacy : public Component {
  public:
    // Opens the privacy-policy address of the build settings in the system browser.
    void OnClickButtonPrivacy();
};

class SpriteButtonOptionScript : public Component {
  public:
    Ref<SceneObject> goOptionCanvas;

    void start() override;
    void OnClickButton();
};

// A world sprite that plays "Pressed" and "Disabled" on its animation and calls its click list.
class SpriteButtonScript : public Component,
                           public PointerDownHandler,
                           public PointerUpHandler,
                           public PointerClickHandler {
  public:
    std::vector<OpCall> m_OnClick;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
};

class CanvasOnOffScript : public Component {
  public:
    // "On" := val clamped to 0–5 on its own animation.
    void OnButton(int val);
    void showPromoBannerView();
};

// On a button whose pressed picture drops its face: moves the child "Label" down with the face.
class ButtonLabelPressScript : public Component {
  public:
    float pressedOffset = 10;  // canvas units

    void lateUpdate() override;

  private:
    bool moved_ = false;
};

// Chooses its object's picture or text by the language of the run.
class LangAutoChangeScript : public Component {
  public:
    std::vector<std::shared_ptr<Sprite>> sprite;
    std::vector<std::string> text;

    void start() override;
};

}  // namespace tamago
