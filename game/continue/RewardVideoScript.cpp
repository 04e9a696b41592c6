// The continue-by-video window: canvas fades, the god's descent and rise, the new egg's release and
// the black fade, and the question text by language.
#include "game/continue/RewardVideoScript.h"

#include <cstdio>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/anim/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/continue/FallingEgg.h"
#include "game/continue/UiPlace.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameSound.h"

namespace tamago {

// ------------------------------------------------------------------ set-up and frame step

void RewardVideoScript::start() {
    // The god's animator, cover image, canvas group and raycaster are looked up once here and kept
    // as handles. Later methods test each handle before use, so a scene lacking one of them loses
    // that effect and the rest still runs.
    Engine& e = engine();
    // 1. The ads manager outlives this window; its callbacks reach the window only while it lives.
    if (SceneObject* promo = e.find("ManagerObject/PromoManager"))
        adsManager = Ref<AdsManager>(promo->get<AdsManager>());
    if (AdsManager* ads = adsManager.get()) {
        Ref<RewardVideoScript> self(this);
        ads->rewardClose = [self] {
            if (auto* w = self.get()) w->CloseCallBack();
        };
    }
    // 2. The parts the window drives: the god's animator, the black cover, its canvas group and raycaster.
    if (SceneObject* g = god.get()) godAnimator = Ref<Animator>(g->get<Animator>());
    if (SceneObject* b = black.get()) blackAlpha = Ref<UIImage>(b->get<UIImage>());
    canvasGroup = Ref<CanvasGroup>(object().get<CanvasGroup>());
    gRay = Ref<GraphicRaycaster>(object().get<GraphicRaycaster>());
    // 3. Hidden until the offer: the window and the cover transparent.
    setCanvasAlpha(0);
    if (UIImage* b = blackAlpha.get()) b->color = {0, 0, 0, 0};
    // 4. The new egg waits out of sight; once it has landed, the black fade begins.
    if (SceneObject* egg = tamago.get()) {
        // The egg is searched for any component implementing FallingEgg, so the concrete class
        // stays unknown here. The first match wins and the loop stops, which keeps the landing
        // callback registered once.
        for (const auto& c : egg->components())
            if (auto* fall = dynamic_cast<FallingEgg*>(c.get())) {
                Ref<RewardVideoScript> self(this);
                fall->AddCallback([self] {
                    if (auto* w = self.get()) w->BlackFadeOutTrigger();
                });
                break;
            }
        egg->setActive(false);
    }
    // 5. Where the god rests, for his descent and rise.
    if (SceneObject* g = god.get()) godPosition = localXY(*g);
}

void RewardVideoScript::onDestroy() {
    // The long-lived manager must not keep calling into a window whose scene is gone.
    if (AdsManager* ads = adsManager.get()) {
        ads->rewardClose = nullptr;
        ads->gameOver = nullptr;
    }
    callbackResume = nullptr;
    gameOverCallback = nullptr;
}

// Nothing moves until SetInvokeTrigger(true). While a canvas fade runs it has the frame to itself,
// so the god and the black cover wait for it. Afterwards the cover and the god can advance in the
// same frame.
void RewardVideoScript::update() {
    if (!invokeTrigger) return;
    if (animationFlag) {
        FadeAnimation();
        return;
    }
    if (fadeFlag) BlackFadeIn();
    GodMove();
}

// ------------------------------------------------------------------ operations

void RewardVideoScript::SetInvokeTrigger(bool foobar) {
    // The question window is hidden whichever value is passed; GodMove shows it again when the god
    // arrives.
    invokeTrigger = foobar;
    if (SceneObject* w = window.get()) w->setActive(false);
}

// Starts a canvas fade towards alpha after delay seconds, at speed units of opacity per second.
// alphaCount is left alone, so the fade starts from the present opacity and its direction follows
// from the comparison: from 0 a target of 1 fades in, from 1 a target of 0 fades out. BlackFadeIn
// reads the same alphaMax and alphaSpeed.
void RewardVideoScript::OnFadeAnimationTrigger(float alpha, float delay, float speed) {
    delayCount = 0;
    delayMax = delay;
    alphaMax = alpha;
    alphaSpeed = speed;
    setRaycast(true);
    animationFlag = true;
}

void RewardVideoScript::AdsPlay() {
    WindowClose();
    AdsManager* ads = adsManager.get();
    if (!ads) {
        GameOver();  // no manager, no video: the round ends as with a video that failed
        return;
    }
    Ref<RewardVideoScript> self(this);
    // Set before the video is requested, so an outcome reported during that call already finds its
    // receiver. The handle makes the call do nothing once the window is gone.
    ads->gameOver = [self] {
        if (auto* w = self.get()) w->GameOver();
    };
    ads->ShowRewardVideo();
}

void RewardVideoScript::WindowClose() {
    if (SceneObject* w = window.get()) w->setActive(false);
}

void RewardVideoScript::CloseCallBack() {
    // Restarts the speed ramp from one frame's time, so the rise accelerates from near rest
    // instead of inheriting the descent's full speed, yet its first step is not zero.
    godSpeedPer = 0 + engine().time().deltaTime();
    godAnimation(true);
    godMode = true;
}

void RewardVideoScript::GameOver() {
    if (gameOverCallback) gameOverCallback();
}

// Runs when the new egg has landed. callbackResume is called here, as the black begins to build,
// and again when FadeAnimation completes the fade-out, so the receiver must expect both calls.
void RewardVideoScript::BlackFadeOutTrigger() {
    fadeFlag = true;
    if (callbackResume) callbackResume();
}

void RewardVideoScript::PlayButtonSE() {
    playSE(engine(), "se01");
}

// ------------------------------------------------------------------ fades and the god

void RewardVideoScript::setCanvasAlpha(float alpha) {
    if (CanvasGroup* g = canvasGroup.get()) g->alpha = alpha;
}

void RewardVideoScript::setRaycast(bool on) {
    if (GraphicRaycaster* r = gRay.get()) r->setEnabled(on);
}

void RewardVideoScript::godAnimation(bool on) {
    if (Animator* a = godAnimator.get()) a->setBool("AnimationChange", on);
}

void RewardVideoScript::FadeAnimation() {
    const float dt = engine().time().deltaTime();
    // The delay uses up whole frames: the opacity does not change in the frame that completes it,
    // only from the next one.
    if (delayCount < delayMax) {
        delayCount += dt;
        return;
    }
    if (alphaCount < alphaMax) {
        alphaCount += alphaSpeed * dt;
        // Clamped so the fade ends exactly on the target. With speed 1 and a target of 1, a frame
        // of 0.02 s adds 0.02, so a fade from 0 takes about 50 frames. Clearing animationFlag
        // hands the following frames to GodMove, and the small addition to godSpeedPer keeps its
        // first step from being zero.
        if (alphaCount >= alphaMax) {
            alphaCount = alphaMax;
            setRaycast(true);
            animationFlag = false;
            godAnimation(true);
            godSpeedPer += dt;
        }
        setCanvasAlpha(alphaCount);
    } else if (alphaCount > alphaMax) {
        alphaCount -= alphaSpeed * dt;
        if (alphaCount <= alphaMax) {
            // The callback runs before the flags are cleared, so a value it gives to animationFlag
            // or invokeTrigger is overwritten. Clearing invokeTrigger ends all frame work until
            // the next SetInvokeTrigger(true).
            if (callbackResume) callbackResume();
            animationFlag = false;
            invokeTrigger = false;
            alphaCount = alphaMax;
        }
        setCanvasAlpha(alphaCount);
    }
}

// Moves the god down to godMaxPosition, or back up to godPosition once CloseCallBack has set
// godMode. godSpeedPer grows by elapsed time to about 1, so full speed comes after roughly a
// second. With godSpeed 8 that is 8 * 60 = 480 units per second, or 8 units in a frame of 1/60 s.
void RewardVideoScript::GodMove() {
    SceneObject* g = god.get();
    if (!g) return;
    Engine& e = engine();
    const float dt = e.time().deltaTime();
    const bool pressed = e.input().pointerPressed();
    const Vec2 at = localXY(*g);
    if (!godMode) {
        // On arrival y equals the stop exactly, so this test ends the descent and the question
        // window is opened only once; closing it does not bring it back.
        if (!(at.y > godMaxPosition.y)) return;
        const float s = dt * godSpeed * godSpeedPer * -60.0f;
        if (godSpeedPer < 1) godSpeedPer += dt;
        // A press skips to one unit above the stop, 342 for the default 341, so the window opens
        // in a later frame and not in that of the press.
        const float y = pressed ? godMaxPosition.y + 1 : at.y + s;
        if (y <= godMaxPosition.y) {
            godAnimation(false);
            setLocalXY(*g, godMaxPosition);
            if (SceneObject* w = window.get()) w->setActive(true);
        } else {
            setLocalXY(*g, {at.x, y});
        }
        return;
    }
    if (!(at.y < godPosition.y)) return;
    const float s = dt * godSpeed * godSpeedPer * 60.0f;
    if (godSpeedPer < 1) godSpeedPer += dt;
    const float y = pressed ? godPosition.y - 10 : at.y + s;
    // The egg is released once, when the god passes the rest height divided by 1.2: for a rest
    // height of 900 that is 750. A press jumps to 890 in that example, which also passes the mark,
    // so skipping the rise still drops the egg.
    if (!activeTamago && y > godPosition.y / 1.2f) {
        godAnimation(false);
        if (SceneObject* egg = tamago.get()) {
            egg->setActive(true);
            // The egg must be placed before SetPos, which starts the fall from its current local
            // position, here 64 units below the god's new height.
            setLocalXY(*egg, {at.x, y - 64});
            for (const auto& c : egg->components())
                if (auto* fall = dynamic_cast<FallingEgg*>(c.get())) {
                    fall->SetPos();
                    break;
                }
        }
        activeTamago = true;
    }
    setLocalXY(*g, y > godPosition.y ? godPosition : Vec2{at.x, y});
}

void RewardVideoScript::BlackFadeIn() {
    UIImage* b = blackAlpha.get();
    if (fadeCount < alphaMax) {
        fadeCount += alphaSpeed * engine().time().deltaTime();
        if (fadeCount >= alphaMax) {
            // Hidden only once the cover has reached its target opacity. The call below then sets
            // alphaMax to 0 and raises animationFlag, so from the next frame update runs the
            // canvas fade-out instead of this method.
            if (SceneObject* w = white.get()) w->setActive(false);
            if (SceneObject* egg = tamago.get()) egg->setActive(false);
            OnFadeAnimationTrigger(0, 0, 1);
            fadeFlag = false;
        }
    }
    if (b) b->color.a = fadeCount;
}

// ------------------------------------------------------------------ question text

const char* const RewardLangChangeScript::kQuestionJapanese =
    "動画（広告）を最後まで見ると\n全回復した状態でゲームを\n続けることができます\n\n動画を見ますか？";
const char* const RewardLangChangeScript::kQuestionChinese =
    "將廣告影片看完的話\n就能回復成無損狀態\n繼續遊戲\n\n是否要觀賞廣告影片?";

void RewardLangChangeScript::start() {
    auto* text = object().get<UIText>();
    if (!text) return;
    // Read once at start; for any other language value the text set in the scene stays.
    if (GameDataManager::selectLanguage == 0)
        text->text = kQuestionJapanese;
    else if (GameDataManager::selectLanguage == 1)
        text->text = kQuestionChinese;
}

void registerRewardVideoKinds(Registry& registry) {
    // Only the members named here are registered. Handles that start() finds itself, such as
    // godAnimator and canvasGroup, are left out, as are the running counters and flags.
    registry.add<RewardVideoScript>("RewardVideoScript")
        .field("feather", &RewardVideoScript::feather)
        .field("tamago", &RewardVideoScript::tamago)
        .field("white", &RewardVideoScript::white)
        .field("black", &RewardVideoScript::black)
        .field("god", &RewardVideoScript::god)
        .field("window", &RewardVideoScript::window)
        .field("godMaxPosition", &RewardVideoScript::godMaxPosition)
        .field("godSpeed", &RewardVideoScript::godSpeed)
        .op("AdsPlay", &RewardVideoScript::AdsPlay)
        .op("WindowClose", &RewardVideoScript::WindowClose)
        .op("PlayButtonSE", &RewardVideoScript::PlayButtonSE);
    registry.add<RewardLangChangeScript>("RewardLangChangeScript");
}

}  // namespace tamago
