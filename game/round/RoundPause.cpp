// Pause and resume through the time scale, with the pause canvas and the rectangle ad; the retry and
// back-to-title buttons.
#include "game/round/RoundPause.h"

#include "engine/Engine.h"
#include "game/round/GameMainController.h"
#include "game/round/RoundLinks.h"

namespace tamago {

void ButtonStop::start() {
    round_links::addUiObject(engine(), object());
    goGameMainController = Ref<SceneObject>(engine().find("GameMain"));
}

namespace {

// Whether the continue offer, its video or the restore is under way, read from the round as it is now:
// the fourth crack can land later in the very frame that last stored rewardFinish.
bool continuing(const Ref<SceneObject>& main) {
    if (SceneObject* o = main.get())
        if (auto* round = o->get<GameMainController>()) return !round->rewardFinishCheck();
    return !GameMainController::rewardFinish;
}

}  // namespace

// The back key is the pause button: it pauses, and from the pause resumes. Not while the continue
// offer is open (a video ad on top takes the key itself) nor during a scene change.
void ButtonStop::update() {
    if (engine().input().backPressed() && !continuing(goGameMainController)) OnClick();
}

void ButtonStop::OnClick() {
    if (!round_links::isFade(engine())) changePauseMode(3);
}

void ButtonStop::OnClickPause() {
    changePauseMode(1);
}
void ButtonStop::OnClickRestart() {
    changePauseMode(0);
}

void ButtonStop::Pause() {
    engine().time().setTimeScale(0);
    isPaused = true;
}

void ButtonStop::changePauseMode(int mode) {
    Engine& e = engine();
    const bool pause = mode == 3 ? e.time().timeScale() != 0 : mode != 0;
    e.time().setTimeScale(pause ? 0.0f : 1.0f);
    isPaused = pause;
    if (SceneObject* canvas = goCanvasStop.get()) canvas->setActive(pause);
    if (pause)
        round_links::showRectangle(e);
    else
        round_links::hideRectangle(e);
}

// Away during play opens the pause canvas, and the player resumes from it. The continue has no pause
// canvas over it (its window is on top), so while the app is away it stands still (time scale 0) and
// goes on at its own speed when the app comes back.
void ButtonStop::onApplicationPause(bool pauseStatus) {
    Engine& e = engine();
    if (!pauseStatus) {
        if (frozen_) e.time().setTimeScale(frozenScale_);
        frozen_ = false;
        return;
    }
    if (round_links::isFade(e)) return;
    if (!continuing(goGameMainController)) {
        changePauseMode(1);
    } else if (!frozen_) {
        frozenScale_ = e.time().timeScale();
        frozen_ = true;
        e.time().setTimeScale(0);
    }
}

void ButtonRetryScript::start() {
    round_links::addUiObject(engine(), object());
}

void ButtonRetryScript::OnClick() {
    if (!round_links::isFade(engine())) round_links::changeScene(engine(), "game_main", -1);
}

void ButtonTitleScript::start() {
    round_links::addUiObject(engine(), object());
}

void ButtonTitleScript::OnClick() {
    if (!round_links::isFade(engine())) round_links::changeScene(engine(), "game_title", -1);
}

}  // namespace tamago
