// Pausing the round (the pause button in the top band, or the app going to the background) and the
// buttons that start a new round or go back to the title from other screens.
#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneObject.h"

namespace tamago {

class Registry;

class ButtonStop : public Component {
  public:
    Ref<SceneObject> goGameMainController;
    Ref<SceneObject> goCanvasStop;
    static inline bool isPaused = false;

    void start() override;
    void update() override;
    void onApplicationPause(bool pauseStatus) override;

    void OnClick();
    void OnClickPause();
    void OnClickRestart();
    void Pause();
    // 3 toggles, 0 resumes, any other value pauses.
    void changePauseMode(int mode);

  private:
    bool frozen_ = false;  // the continue stands still while the app is away
    float frozenScale_ = 1;
};

class ButtonRetryScript : public Component {
  public:
    void start() override;
    void OnClick();
};

class ButtonTitleScript : public Component {
  public:
    void start() override;
    void OnClick();
};

void registerRoundPauseKinds(Registry& registry);

}  // namespace tamago
