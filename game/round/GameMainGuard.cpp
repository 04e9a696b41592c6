// Guard resolution, the cracks in the shell, the end of the round (slow motion, the continue offer,
// the capture for the result screen) and the restore after a watched video.
#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "engine/world/ScreenCapture.h"
#include "engine/world/SpriteRenderer.h"
#include "game/continue/RewardVideoScript.h"
#include "game/progress/GameDataManager.h"
#include "game/round/GameMainController.h"
#include "game/round/GameMainScene.h"  // generated from tools/scenes/game_main.py
#include "game/round/RoundActors.h"
#include "game/round/RoundLinks.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSound.h"
#include "lib/core/QabLib_Audio.h"

namespace tamago {

namespace gm = scene::game_main;

namespace {
// Scale for the engine's clock from the fourth crack on. TamagoResurrection puts it back to 1 when
// the round is continued.
constexpr float kSlowMotion = 0.6f;
}

// ------------------------------------------------------------------ strikes

void GameMainController::CheckGuardFlag(bool _guardFlag, float _OkanHateOld) {
    if (_guardFlag) {
        // Saturates instead of overflowing; the text stops at the score maximum long before.
        if (guardCount < INT32_MAX) guardCount += 1;
        // Raised before CheckOkanState runs, because that compares OkanHate with a draw of 0–99.
        // At the cap of 100 the calm mood's draw succeeds for certain.
        OkanHate = std::min(OkanHate + 1, 100.0f);
        if (SceneObject* s = goScoreText.get())
            if (auto* text = s->get<UIText>())
                text->text = std::to_string(guardCount < GameDataManager::DEF_SCORE_MAX
                                                ? guardCount
                                                : GameDataManager::DEF_SCORE_MAX);
        if (auto* sound = goTamago->get<AudioSource>()) sound->Play();
        setGuardEffect(true);
        CheckOkanState(_OkanHateOld);
    } else {
        // A miss makes no mood draw and leaves the mother's faces alone. They catch up with the
        // lowered anger at the next guard.
        damegeCountUp();
        setKaraTint(1, 0.8f, 0.8f, 1);
        OkanHate -= 10;
    }
}

// Cracks one to three change only the sound and the shell picture; the fourth ends the round.
// damegeCount then stays at 4, which also halts OkanAttackInterval, until TamagoHealthMax clears
// it.
void GameMainController::damegeCountUp() {
    if (damegeCount > 3) return;  // already broken: a second break would end the round twice
    Engine& e = engine();
    damegeCount += 1;
    if (damegeCount < 4) playSE(e, "se08");
    if (damegeCount == 4) {
        if (GameDataManager* store = GameDataManager::Instance(e)) {
            // Must be read before SetGameScore and is kept across a continue. With an old best of
            // 50, a first break at 60 is a record; a second break still at 60 is one too, since it
            // is compared with 50 and not with the 60 just stored.
            if (!bestBeforeRound_) bestBeforeRound_ = GameDataManager::gdMaxScore;
            store->SetGameScore(guardCount);
            GameDataManager::gdMaxScoreUpdateFlag = GameDataManager::gdNowScore > *bestBeforeRound_;
        }
        trigger(goOkan, gm::OkanGameEndTrigger);
        trigger(goTamagoAll, gm::TamagoAllGameEndTrigger);
        // The egg's own animation drops to a tenth of its speed. TamagoHealthMax restores it, so a
        // new way of continuing the round has to do the same.
        if (Animator* egg = animatorOf(goTamago)) egg->setSpeed(0.1f);
        e.time().setTimeScale(kSlowMotion);
        trigger(goTamago, gm::TapReleaseTamagoTrigger);
        if (SceneObject* big = goTamagoBig.get())
            if (auto* r = big->get<SpriteRenderer>())
                r->sprite = bigFace_->tamagoSpriteManager[tamagoCharaNum].tamagoFunSprite[2];

        RewardVideoScript* window = rewardVideoScript.get();
        // No offer is made if one was made before (rewardVideo), if the window is gone or if no
        // video is ready. The capture countdown then starts at once. Otherwise it is left to a
        // later call such as No or GameOverFlag.
        if (rewardVideo || !window || !round_links::rewardVideoReady(e)) {
            captureTimer = 0.5f;
            captureFlag = true;
        } else {
            window->SetInvokeTrigger(true);
            window->OnFadeAnimationTrigger(1, 0.8f, 2);
            // From here rewardFinishCheck returns false until damegeCount falls again.
            rewardVideo = true;
        }
        // Started on both paths, with or without an offer, and separate from captureTimer.
        gameEndCaptureTimer = 0.5f;
        gameEndCaptureFlag = true;
        playSE(e, "se14");
        if (QabLib_Audio* audio = QabLib_Audio::Instance(e)) audio->StopBGMFadOut(120);
        if (SceneObject* k = goOkanKao2.get()) k->setActive(false);
        if (SceneObject* k = goOkanKao3.get()) k->setActive(false);
    }
    // Runs for all four cracks, the last included. KaraHibiStateScript turns the number into the
    // frame of the crack clip.
    if (Animator* kara = animatorOf(goKara)) kara->setInteger(gm::KaraHibiState, damegeCount);
}

// ------------------------------------------------------------------ end of the round

Routine GameMainController::RecordFrame() {
    // Waits until the frame is fully drawn, so that the capture does not hold a half-finished
    // picture.
    co_await waitForEndOfFrame();
    // Nothing drawn (a run without pictures) keeps the earlier capture.
    if (auto sprite = captureScreenSprite(engine(), {0.5f, 0.5f}, 100, playArea()))
        if (GameManager* gm = GameManager::Instance(engine())) gm->SetResultSprite(std::move(sprite));
    // The routine is about to end, so the handle must not go on naming it.
    screenShotRoutine = {};
}

// Starts the same half-second capture countdown as a break without an offer.
void GameMainController::GameOverFlag() {
    captureTimer = 0.5f;
    captureFlag = true;
}

// Declining the offer uses a shorter countdown, 0.2 instead of 0.5 seconds, and records that the
// choice was no.
void GameMainController::No() {
    captureTimer = 0.2f;
    captureFlag = true;
    rewardVideoNoSelectFlag = true;
}

// ------------------------------------------------------------------ restore

void GameMainController::TamagoResurrection() {
    // First half of the restore: time, anger and music. The cracks stay until the window's
    // callback runs TamagoHealthMax, so strikes are still halted in between.
    engine().time().setTimeScale(1);
    OkanHate = 0;
    trigger(goOkan, gm::OkanGameEndTrigger);
    playBGMWhereLeft(engine(), "bgm02", 120);
    if (RewardVideoScript* window = rewardVideoScript.get()) {
        // The callback holds a Ref instead of a bare pointer, so it does nothing if the controller
        // is gone by the time it runs.
        Ref<GameMainController> self(this);
        window->SetCallback([self] {
            if (auto* c = self.get()) c->TamagoHealthMax();
        });
    }
}

// Second half of the restore. guardCount is not touched, so the score carries on from where the
// egg broke.
void GameMainController::TamagoHealthMax() {
    // Has to look at okanState before it is set to calm below; a round that broke in the calm mood
    // needs no reverse animation or music change.
    if (okanState != kMoodCalm) {
        playGameBGM(0);
        lastAttackReturnMotion = 0;
        trigger(goOkan, gm::OkanSuperChangeReverseTrigger);
        traceMoodChange_ = 0;
    }
    // Asks for a 3-second delay, as the scheduler runs again once damegeCount is 0.
    delayNextAttack(3);
    damegeCount = 0;
    okanState = kMoodCalm;
    trigger(goTamagoAll, gm::TamagoAllGameEndTrigger);
    if (Animator* egg = animatorOf(goTamago)) egg->setSpeed(1);
    if (Animator* kara = animatorOf(goKara)) kara->setInteger(gm::KaraHibiState, 0);
    setKaraTint(1, 1, 1, 1);
    if (SceneObject* heal = healParticle.get()) {
        if (auto* p = heal->get<ParticleSystem>()) p->Play();
        if (auto* s = heal->get<AudioSource>()) s->Play();
    }
}

}  // namespace tamago
