// The round controller's set-up, its frame step and the round's trace record.
#include "game/round/GameMainController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/world/SpriteRenderer.h"
#include "game/ads/AdsManager.h"
#include "game/continue/RewardVideoScript.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "game/round/GameMainScene.h"  // generated from tools/scenes/game_main.py
#include "game/round/RoundActors.h"
#include "game/round/RoundLinks.h"
#include "game/shell/GameSound.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {

namespace gm = scene::game_main;

namespace {

// Shows `sprite` on the object's sprite renderer, or on its UI image when it is a UI object.
void setSpriteOn(SceneObject* object, const std::shared_ptr<Sprite>& sprite) {
    if (!object) return;
    if (auto* r = object->get<SpriteRenderer>())
        r->sprite = sprite;
    else if (auto* i = object->get<UIImage>())
        i->sprite = sprite;
}

constexpr const char* kManualCount = "ManualCount";

}  // namespace

// ------------------------------------------------------------------ helpers

Animator* GameMainController::animatorOf(const Ref<SceneObject>& object) const {
    SceneObject* o = object.get();
    return o ? o->get<Animator>() : nullptr;
}

void GameMainController::trigger(const Ref<SceneObject>& object, const char* name) const {
    if (Animator* a = animatorOf(object)) a->setTrigger(name);
}

void GameMainController::delayNextAttack(double seconds) {
    nextAttackTime += seconds;
    prevAttackTime += seconds;
}

void GameMainController::setKaraTint(float r, float g, float b, float a) {
    if (SceneObject* k = goKara.get())
        if (auto* s = k->get<SpriteRenderer>()) s->color = {r, g, b, a};
}

void GameMainController::setGuardEffect(bool on) {
    if (SceneObject* e = goEffectTamagoGuard.get()) e->setActive(on);
}

// The super mood's tune starts with it; the round's goes on where it was left (by the super mood, the
// broken egg or the last round), so it is not heard from its first bar again and again. A mood change
// crosses on the beat: on the next bar line of the tune playing the other enters, and the two cross
// over 0.3 s.
void GameMainController::changeMoodBGM(int type) {
    if (type != 0)
        playBGMOnTheBar(engine(), "bgm04", kMoodCrossFrames, false);
    else
        playBGMOnTheBar(engine(), "bgm02", kMoodCrossFrames, true);
}

void GameMainController::playGameBGM(int type) {
    if (type != 0)
        playBGM(engine(), "bgm04", 120);
    else
        playBGMWhereLeft(engine(), "bgm02", 120);
}

// ------------------------------------------------------------------ set-up

// Finds the objects of the round in the table's order. The first one missing (or lacking the
// component the round drives) is the content error that set-up reports.
bool GameMainController::findSceneObjects() {
    Engine& e = engine();
    auto need = [&](Ref<SceneObject>& field, SceneObject* found, const std::string& path) {
        field = Ref<SceneObject>(found);
        if (!found && setupError_.empty()) setupError_ = "the round's scene has no object \"" + path + "\"";
        return found;
    };
    auto lacks = [&](const std::string& what) {
        if (setupError_.empty()) setupError_ = "the round's scene lacks " + what;
    };

    auto needAt = [&](Ref<SceneObject>& field, const char* path) { return need(field, e.find(path), path); };

    needAt(healParticle, gm::ParticleKiraKira::path);
    {
        Ref<SceneObject> camera;
        if (SceneObject* c = needAt(camera, gm::Main_Camera::path)) {
            cameraShake = Ref<CameraShake>(c->get<CameraShake>());
            if (!cameraShake) lacks(std::string("a CameraShake on \"") + gm::Main_Camera::path + "\"");
        }
    }
    {
        Ref<SceneObject> promo;
        if (needAt(promo, gm::ManagerObject::PromoManager::path)) {
            adsManager = Ref<AdsManager>(round_links::ads(e));
            if (!adsManager)
                lacks(std::string("an ads manager on \"") + gm::ManagerObject::PromoManager::path + "\"");
        }
    }
    using Egg = gm::GameMain::TamagoAll::Tamago;
    needAt(goButtonFrypanPush, gm::GameMain::FryPan::ButtonFrypanPush::path);
    needAt(goTamago, Egg::path);
    needAt(goTamagoNormal, Egg::TamagoNormal::path);
    needAt(goTamagoMiddle, Egg::TamagoMiddle::path);
    needAt(goOkan, gm::GameMain::Okan::path);
    needAt(goOkanUde, gm::GameMain::Okan::OkanUdeAnimeONOFF::OkanUdeAnime::path);
    needAt(goKara, gm::GameMain::TamagoAll::Kara::path);
    needAt(goTamagoAll, gm::GameMain::TamagoAll::path);
    needAt(goTamagoBig, Egg::TamagoBig::path);
    needAt(goEffectTamagoGuard, Egg::EffectTamagoGuard::path);
    needAt(goScoreText, gm::Canvas::Panel::ScoreText::path);
    needAt(goMusuko, gm::GameMain::Okan::SuperOkan::MusukoSakebi::path);
    if (!setupError_.empty()) return false;

    arm_ = goOkanUde->get<OkanUdeScript>();
    egg_ = goTamago->get<TamagoScript>();
    bigFace_ = goTamagoBig->get<TamagoBigScript>();
    auto* normal = goTamagoNormal->get<TamagoNormalScript>();
    const auto on = [](const char* path) { return std::string(" \"") + path + "\""; };
    if (!arm_) lacks("an OkanUdeScript on" + on(gm::GameMain::Okan::OkanUdeAnimeONOFF::OkanUdeAnime::path));
    if (!egg_) lacks("a TamagoScript on" + on(Egg::path));
    if (!bigFace_ || bigFace_->tamagoSpriteManager.size() < 2)
        lacks("two egg characters in the TamagoBigScript of" + on(Egg::TamagoBig::path));
    else
        for (const auto& c : bigFace_->tamagoSpriteManager)
            if (c.tamagoFunSprite.size() < 3)
                lacks("three fun faces for every egg character (TamagoBigScript)");
    if (!normal || normal->tamagoSpriteManager.size() < 2)
        lacks("two egg characters in the TamagoNormalScript of" + on(Egg::TamagoNormal::path));
    else
        for (const auto& c : normal->tamagoSpriteManager)
            if (c.tamagoNormalSprite.size() < 6)
                lacks("six normal faces for every egg character (TamagoNormalScript)");
    return setupError_.empty();
}

void GameMainController::start() {
    Engine& e = engine();
    rewardFinish = true;  // a value left by the previous round must not hold back this one's pause

    // 1. Narrower than 9:16: shrink the play field so that it fits the width.
    const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
    if (h > 0 && w / h < 0.5625f) {
        const float r = (w / h) / 0.5625f;
        object().setLocalScale({r, r, r});
    }
    // 2. The round runs at 60 frames a second.
    e.setTargetFrameRate(60);
    // 3. The window calls back through references that read as none once this round is gone.
    if (RewardVideoScript* window = rewardVideoScript.get()) {
        Ref<GameMainController> self(this);
        window->SetCallback([self] {
            if (auto* c = self.get()) c->TamagoResurrection();
        });
        window->SetGameOverCallback([self] {
            if (auto* c = self.get()) c->GameOverFlag();
        });
    }
    // 4. A scene that lacks part of the round is reported once and the round does not start.
    if (!findSceneObjects()) {
        std::fprintf(stderr, "tamago: %s; the round does not start\n", setupError_.c_str());
        e.trace().set("error", setupError_);
        ready_ = false;
        return;
    }
    // 5. The mother starts with her calm face.
    if (SceneObject* k = goOkanKao.get()) k->setActive(true);
    if (SceneObject* k = goOkanKao2.get()) k->setActive(false);
    if (SceneObject* k = goOkanKao3.get()) k->setActive(false);
    // 6. The counters of a fresh round; the first strike is due after 3 seconds.
    damegeCount = 0;
    gameTimer = 0;
    attackOnceFlag = false;
    guardCount = 0;
    okanState = kMoodCalm;
    guardSelfDamege = 0;
    prevAttackTime = 0;
    nextAttackTime = 3.0;
    // 7. The egg: one of the two characters, with one of its six faces.
    tamagoCharaNum = e.random().range(0, 2);
    const int n = e.random().range(0, 6);
    GameBalanceMode = 0;
    const auto& normalFaces = goTamagoNormal->get<TamagoNormalScript>()->tamagoSpriteManager;
    setSpriteOn(goTamagoNormal.get(), normalFaces[tamagoCharaNum].tamagoNormalSprite[n]);
    // 8. No ads over the round.
    round_links::hideBannerAndRectangle(e);
    // 9. The two manual pictures take turns from round to round.
    const int m = e.prefs().getInt(kManualCount, 0);
    if (SceneObject* manual = goGaomeStartImage.get()) {
        const std::string base = m != 0 ? "GameManualImage02" : "GameManualImage";
        if (auto* image = manual->get<UIImage>()) {
            image->sprite =
                QabLib_GSystem::createResourceSprite(e, base + GameDataManager::getLangFileStr(), 1);
            if (image->sprite) image->setNativeSize();
        }
    }
    e.prefs().setInt(kManualCount, m ^ 1);
    // 10. The calm music.
    playGameBGM(0);
    // 11. Nothing captured and no continue answer yet: the round may begin.
    captureFlag = false;
    rewardVideoNoSelectFlag = false;
    ready_ = true;
}

// ------------------------------------------------------------------ frame step

void GameMainController::update() {
    traceDecision_ = nullptr;
    traceStrike_ = nullptr;
    traceMoodChange_ = -1;
    if (!ready_) return;
    traceA_ = arm_->OkanAttackFlag;
    traceG_ = egg_->TamagoGuardFlag;
    traceAssist_ = guardHojoTimer;
    Engine& e = engine();
    const float dt = e.time().deltaTime();
    const bool pressed = e.input().pointerPressed();

    // 1. Leaving for the result screen.
    if (captureFlag) {
        captureTimer -= dt;
        if (captureTimer <= 0) {
            captureFlag = false;
            leaving_ = true;
            round_links::changeScene(e, "Scene/game_result", rewardVideoNoSelectFlag ? 0.29999995f : 1.0f,
                                     {1, 1, 1, 1});
        }
        return;
    }
    // 2. Nothing moves while the continue window waits for its answer or the screen fades.
    rewardFinish = rewardFinishCheck();
    if (!rewardFinish || round_links::isFade(e)) return;
    // 3. The start canvas: the first tap starts its animation, which switches its canvas off at the end.
    if (SceneObject* startCanvas = goGameStartCanvas.get(); startCanvas && startCanvas->activeSelf()) {
        if (Animator* a = startCanvas->get<Animator>(); a && pressed && a->getInteger(gm::On) == 0)
            a->setInteger(gm::On, 1);
        if (auto* canvas = startCanvas->get<Canvas>(); canvas && !canvas->enabled())
            startCanvas->setActive(false);
        return;
    }
    // 4. The logical screen is 1138 units high; y counts down from the top edge.
    const float s = kLogicalHeight / static_cast<float>(std::max(1, e.screenHeight()));
    GameScreenWidth = s * static_cast<float>(e.screenWidth());
    GameScreenHeight = s * static_cast<float>(e.screenHeight());
    const Vec2 pointer = e.input().pointerPosition();
    GameMousePosX = s * pointer.x;
    GameMousePosY = GameScreenHeight - s * pointer.y;
    // 5. Paused: nothing more this frame.
    if (e.time().timeScale() == 0) return;
    // 6. The round's clock, never below zero.
    gameTimer = std::max(gameTimer + dt, 0.0);
    // 7. This frame's strike (arm) and guard (egg) flags; the arm learns the mood for its sound. The egg's
    // flag is its guard window (kGuardFrames of its tap clip).
    bool a = arm_->OkanAttackFlag;
    bool g = egg_->TamagoGuardFlag;
    traceA_ = a;
    traceG_ = g;
    arm_->OkanAttackMode = okanState;
    // 8. A tap below the top band raises the pan and opens the assist window.
    if (pressed && GameMousePosY > topBand()) {
        trigger(goButtonFrypanPush, gm::TapNowFryPanTrigger);
        trigger(goTamago, gm::TapNowTamagoTrigger);
        trigger(goTamago, gm::TapReleaseTamagoTrigger);
        const auto& fun = bigFace_->tamagoSpriteManager[tamagoCharaNum].tamagoFunSprite;
        setSpriteOn(goTamagoBig.get(), fun[e.random().range(0, static_cast<int>(fun.size()))]);
        guardSelfDamege += 1;
        if (guardSelfDamege > guardSelfDamageMax) {
            guardSelfDamege = 0;
            damegeCountUp();
            guardHojoTimer = 0;
            guardHojoTimerFloat = 0;
        }
        guardHojoTimer = kAssistFrames;
        guardHojoTimerFloat = 0.06666667f;
    }
    // 9. The assist window after a tap counts as a guard while it lasts.
    if (guardHojoTimer >= 1) {
        guardHojoTimer -= 1;
        g = true;
    }
    traceAssist_ = guardHojoTimer;
    // 10. The mood-change face.
    OkanKaoOffHyperChangeTimer -= 1;
    if (OkanKaoOffHyperChangeTimer <= 0) {
        OkanKaoOffHyperChangeTimer = 0;
    } else if (OkanKaoOffHyperChangeTimer == 1) {
        OkanKaoOffHyperChangeTimer = 0;
        if (SceneObject* k = goOkanKao2.get()) k->setActive(false);
        if (SceneObject* k = goOkanKao3.get()) k->setActive(false);
    }
    // 11. A strike lands on the first frame its flag is up.
    if (!a || damegeCount > 3) {
        attackOnceFlag = true;
        setKaraTint(1, 1, 1, 1);
        setGuardEffect(false);
    } else if (attackOnceFlag) {
        attackOnceFlag = false;
        const float h = OkanHate;
        if (okanState != kMoodCalm)
            if (CameraShake* shake = cameraShake.get()) shake->ShakeStart(0.1f, 0.075f, 0.075f);
        guardSelfDamege = 0;
        trigger(goTamagoAll, gm::TamagoAllSindouTrigger);
        traceStrike_ = g ? "guarded" : "cracked";
        CheckGuardFlag(g, h);
        OkanFinishHyperMode(false);
    }
    // 12. Over-tapping, then the scheduler's next strike.
    ExcessDefence(g);
    OkanAttackInterval();
}

void GameMainController::ExcessDefence(bool guardFlag) {
    if (lastAttackFlag) {
        guardSelfDamege = 0;  // taps are free while the final strike is pending
    } else if (!guardFlag && guardSelfDamege >= guardSelfDamageMax) {
        guardSelfDamege = 0;
        damegeCountUp();
        guardHojoTimer = 0;
        guardHojoTimerFloat = 0;
    }
}

// ------------------------------------------------------------------ after the frame

void GameMainController::lateUpdate() {
    if (ready_ && gameEndCaptureFlag) {
        gameEndCaptureTimer -= engine().time().deltaTime();
        if (gameEndCaptureTimer <= 0) {
            gameEndCaptureFlag = false;
            StopScreenShotRoutine();
            SaveNoticeScript::leaveOutOfThisFrame(engine());
            screenShotRoutine = startRoutine(RecordFrame());
        }
    }
    traceFrame();
}

void GameMainController::onDestroy() {
    StopScreenShotRoutine();
}

void GameMainController::StopScreenShotRoutine() {
    if (screenShotRoutine) stopRoutine(screenShotRoutine);
    screenShotRoutine = {};
}

// ------------------------------------------------------------------ pause canvas exits

void GameMainController::leaveRound(const char* scene) {
    Engine& e = engine();
    if (round_links::isFade(e)) return;
    e.time().setTimeScale(1);
    leaving_ = true;
    // The player's choice wins over the way to the result that a break without an offer has pending.
    captureFlag = false;
    round_links::changeScene(e, scene, -1);
    round_links::hideRectangle(e);
}

void GameMainController::ReturnTitleScreen() {
    leaveRound("game_title");
}
void GameMainController::RetryGameScreen() {
    leaveRound("game_main");
}

RectI GameMainController::playArea() const {
    const float sw = float(engine().screenWidth()), sh = float(engine().screenHeight());
    const float aspect = 0.5625f;  // 9:16, as the field's own shrinking on narrow screens takes it
    const float w = std::min(sw, sh * aspect), h = std::min(sh, w / aspect);
    const int iw = int(std::lround(w)), ih = int(std::lround(h));
    return {(int(sw) - iw) / 2, (int(sh) - ih) / 2, iw, ih};
}

float GameMainController::topBand() const {
    Engine& e = engine();
    const float sw = float(e.screenWidth()), sh = float(std::max(1, e.screenHeight()));
    const RectF safe = e.safeArea();  // from the bottom-left
    const float inset = std::max(0.0f, sh - (safe.y + safe.h));
    float hudScale = sh / kLogicalHeight;  // without a HUD the band keeps its logical height
    if (SceneObject* hud = e.find("Canvas"))
        if (hud->get<Canvas>()) hudScale = canvasScale(*hud, int(sw), int(sh));
    return (inset + kTopBand * hudScale) * kLogicalHeight / sh;
}

// ------------------------------------------------------------------ trace

const char* GameMainController::phase() const {
    if (captureFlag || leaving_) return "leaving";
    if (!ready_) return "start";
    // The continue stands still while the app is away, without a pause canvas: it is still the continue.
    if (rewardVideo && damegeCount > 3) {
        const RewardVideoScript* window = rewardVideoScript.get();
        return window && window->godMode ? "restoring" : "offer";
    }
    if (engine().time().timeScale() == 0) return "paused";
    if (SceneObject* s = goGameStartCanvas.get(); s && s->activeSelf()) return "start";
    return "playing";
}

void GameMainController::traceFrame() {
    Trace& t = engine().trace();
    if (!t.enabled()) return;
    t.set("score", guardCount);
    t.set("cracks", damegeCount);
    t.set("mood", okanState);
    t.set("hate", OkanHate);
    t.set("next", TraceValue(nextAttackTime));
    t.set("assist", traceAssist_);
    t.set("taps", guardSelfDamege);
    t.set("a", TraceValue(traceA_));
    t.set("guardAnim", TraceValue(traceG_));
    t.set("lastAttack", TraceValue(lastAttackFlag));
    t.set("offer", TraceValue(rewardVideo));
    t.set("phase", phase());
    if (traceDecision_) {
        t.set("decision", traceDecision_);
        t.set("interval", TraceValue(traceInterval_));
    }
    if (traceStrike_) t.set("strike", traceStrike_);
    if (traceMoodChange_ >= 0) t.set("moodChange", traceMoodChange_);
    if (round_links::isFade(engine())) t.set("fade", round_links::fadeAlpha(engine()));
}

}  // namespace tamago
