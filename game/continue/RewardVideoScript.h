// The continue-by-video window of the round: it fades in over the broken egg, a god figure descends
// and asks whether to watch a video; with the reward earned the god rises, drops a new egg, and the
// window fades out through black while the round restores the egg. The question's text per language.
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

namespace tamago {

class AdsManager;
class Animator;
class CanvasGroup;
class GraphicRaycaster;
class ParticleSystem;
class Registry;
class UIImage;

class RewardVideoScript : public Component {
  public:
    using callback = std::function<void()>;
    using GameOverCallback = std::function<void()>;

    callback callbackResume;
    GameOverCallback gameOverCallback;
    Ref<ParticleSystem> feather;
    Ref<SceneObject> tamago;
    Ref<SceneObject> white;
    Ref<SceneObject> black;
    Ref<SceneObject> god;
    Ref<SceneObject> window;
    Ref<AdsManager> adsManager;
    Ref<Animator> godAnimator;
    Ref<UIImage> blackAlpha;
    Ref<CanvasGroup> canvasGroup;
    Ref<GraphicRaycaster> gRay;
    Vec2 godPosition{};
    Vec2 godMaxPosition{0, 341};
    float alphaSpeed = 1;
    float godSpeed = 8;
    float godSpeedPer = 0;
    float alphaCount = 0;
    float alphaMax = 0;
    float delayCount = 0, delayMax = 0;
    float fadeCount = 0;
    bool animationFlag = false;
    bool invokeTrigger = false;
    bool activeTamago = false;
    bool fadeFlag = false;
    bool godMode = false;

    void start() override;
    void update() override;
    void onDestroy() override;

    void SetInvokeTrigger(bool foobar);
    void OnFadeAnimationTrigger(float alpha, float delay, float speed);
    void AdsPlay();
    void WindowClose();
    void CloseCallBack();
    void GameOver();
    void BlackFadeOutTrigger();
    void PlayButtonSE();
    void SetCallback(callback resume) { callbackResume = std::move(resume); }
    void SetGameOverCallback(GameOverCallback gameOver) { gameOverCallback = std::move(gameOver); }

    void FadeAnimation();
    void GodMove();
    void BlackFadeIn();

  private:
    void setCanvasAlpha(float alpha);
    void setRaycast(bool on);
    void godAnimation(bool on);
};

// Sets the question's text in the language of the run.
class RewardLangChangeScript : public Component {
  public:
    static const char* const kQuestionJapanese;
    static const char* const kQuestionChinese;
    void start() override;
};

void registerRewardVideoKinds(Registry& registry);

}  // namespace tamago
