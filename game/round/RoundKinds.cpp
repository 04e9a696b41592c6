// Component kinds of the round (and of its continue window), by the names scene files use.
#include "game/round/RoundKinds.h"

#include "engine/Graphics.h"
#include "engine/Registry.h"
#include "engine/anim/Animator.h"
#include "engine/world/SpriteRenderer.h"
#include "game/continue/RewardVideoScript.h"
#include "game/round/GameMainController.h"
#include "game/round/RoundActors.h"
#include "game/round/RoundLangImage.h"
#include "game/round/RoundPause.h"

namespace tamago {

// Ties names to component types, member pointers and member functions, so that data keyed by name
// can fill the fields and call the ops. registerRoundKinds is the entry point: it runs the two
// functions above it and the continue window's registerRewardVideoKinds, then adds the language
// pictures and the round controller itself. Nothing is kept here, since all results go into the
// registry passed in. The strings are the contract with the scene files: a C++ member can be
// renamed freely while its string stays the same, but a changed string no longer matches the
// scenes that use it.
void registerRoundActorKinds(Registry& registry) {
    // OkanAttackMode can be set by name, but start() puts it back to 0, so a value given before
    // then does not last.
    registry.add<OkanUdeScript>("OkanUdeScript")
        .field("OkanAttackFlag", &OkanUdeScript::OkanAttackFlag)
        .field("OkanAttackMode", &OkanUdeScript::OkanAttackMode)
        .field("goFryPan", &OkanUdeScript::goFryPan)
        .op("PlayEffectShock01SE", &OkanUdeScript::PlayEffectShock01SE)
        .op("PlayEffectShock01TameSE", &OkanUdeScript::PlayEffectShock01TameSE);
    registry.add<OkanHontaiScript>("OkanHontaiScript")
        .op("PlaySEHyperChange", &OkanHontaiScript::PlaySEHyperChange)
        .op("PlaySEHyperReverse", &OkanHontaiScript::PlaySEHyperReverse)
        .op("PlaySESuperChangeSecondStart", &OkanHontaiScript::PlaySESuperChangeSecondStart);
    registry.add<TamagoScript>("TamagoScript").field("TamagoGuardFlag", &TamagoScript::TamagoGuardFlag);
    // A record describes a plain struct that is not a component. This one is the element type of
    // the tamagoSpriteManager list registered next, so the nested face lists can be reached by
    // name too.
    registry.record<TamagoSprite>().field("tamagoFunSprite", &TamagoSprite::tamagoFunSprite);
    registry.add<TamagoBigScript>("TamagoBigScript")
        .field("tamagoSpriteManager", &TamagoBigScript::tamagoSpriteManager);
    registry.record<TamagoNormalSprite>().field("tamagoNormalSprite",
                                                &TamagoNormalSprite::tamagoNormalSprite);
    // Shares the field name tamagoSpriteManager with TamagoBigScript, but the element type
    // differs: here each entry holds tamagoNormalSprite, there tamagoFunSprite.
    registry.add<TamagoNormalScript>("TamagoNormalScript")
        .field("tamagoSpriteManager", &TamagoNormalScript::tamagoSpriteManager);
    registry.add<TamagoMiddleScript>("TamagoMiddleScript")
        .field("tamagoMiddleSprite", &TamagoMiddleScript::tamagoMiddleSprite);
    // Derives from StateBehaviourOf rather than Component, hence the separate helper instead of
    // registry.add.
    registerStateBehaviour<KaraHibiStateScript>(registry, "KaraHibiStateScript");
    registry.add<FrypanScript>("FrypanScript")
        .field("downFlag", &FrypanScript::downFlag)
        .field("startPosy", &FrypanScript::startPosy);
    // Only the three settings have names; count, prev_realtime and temp are left unregistered.
    registry.add<CameraShake>("CameraShake")
        .field("shakeTimer", &CameraShake::shakeTimer)
        .field("shakeRangeX", &CameraShake::shakeRangeX)
        .field("shakeRangeY", &CameraShake::shakeRangeY);
    // The landing callbacks have no name here because they are functions, handed over at run time
    // through AddCallback.
    registry.add<FallTamagoScript>("FallTamagoScript")
        .field("effectParent", &FallTamagoScript::effectParent)
        .field("effect", &FallTamagoScript::effect)
        .field("gravity", &FallTamagoScript::gravity)
        .field("speed", &FallTamagoScript::speed);
}

void registerRoundPauseKinds(Registry& registry) {
    // goGameMainController is not registered because ButtonStop::start looks up "GameMain" itself.
    // Among the ops, changePauseMode is the one that takes an argument: with mode 3 and a time
    // scale of 0 it resumes at scale 1, and with any other scale it pauses. Pause only stops time
    // and sets isPaused, without opening the canvas or showing the ad.
    registry.add<ButtonStop>("ButtonStop")
        .field("goCanvasStop", &ButtonStop::goCanvasStop)
        .op("OnClick", &ButtonStop::OnClick)
        .op("OnClickPause", &ButtonStop::OnClickPause)
        .op("OnClickRestart", &ButtonStop::OnClickRestart)
        .op("Pause", &ButtonStop::Pause)
        .op("changePauseMode", &ButtonStop::changePauseMode);
    // No fields here or on the title button: each OnClick has its target scene built in and
    // ignores the click while a scene change is fading.
    registry.add<ButtonRetryScript>("ButtonRetryScript").op("OnClick", &ButtonRetryScript::OnClick);
    registry.add<ButtonTitleScript>("ButtonTitleScript").op("OnClick", &ButtonTitleScript::OnClick);
}

void registerRoundKinds(Registry& registry) {
    registerRoundActorKinds(registry);
    registerRoundPauseKinds(registry);
    registerRewardVideoKinds(registry);
    // Both fields are read once, in awake, so they must be filled before it runs; a later change
    // leaves the picture as it is.
    registry.add<RoundLangImage>("RoundLangImage")
        .field("baseName", &RoundLangImage::baseName)
        .field("pressed", &RoundLangImage::pressed);
    registry.add<RoundMirrorImage>("RoundMirrorImage");
    // Scene settings, and the round's state for the scene dump (written by the round, not by scenes).
    registry.add<GameMainController>("GameMainController")
        .field("rewardVideoScript", &GameMainController::rewardVideoScript)
        .field("auraImage", &GameMainController::auraImage)
        .field("lastEffect", &GameMainController::lastEffect)
        .field("goOkanKao", &GameMainController::goOkanKao)
        .field("goOkanKao2", &GameMainController::goOkanKao2)
        .field("goOkanKao3", &GameMainController::goOkanKao3)
        .field("goGaomeStartImage", &GameMainController::goGaomeStartImage)
        .field("goGameStartCanvas", &GameMainController::goGameStartCanvas)
        .field("guardSelfDamageMax", &GameMainController::guardSelfDamageMax)
        .field("OkanHate", &GameMainController::OkanHate)
        .field("guardCount", &GameMainController::guardCount)
        .field("damegeCount", &GameMainController::damegeCount)
        .field("okanState", &GameMainController::okanState)
        .field("guardSelfDamege", &GameMainController::guardSelfDamege)
        .field("rewardVideo", &GameMainController::rewardVideo)
        .field("tamagoCharaNum", &GameMainController::tamagoCharaNum)
        .op("No", &GameMainController::No)
        .op("ReturnTitleScreen", &GameMainController::ReturnTitleScreen)
        .op("RetryGameScreen", &GameMainController::RetryGameScreen)
        .op("SelfDefeat", &GameMainController::SelfDefeat)
        .op("KaraAnimationTest", &GameMainController::KaraAnimationTest)
        .op("StopScreenShotRoutine", &GameMainController::StopScreenShotRoutine);
}

}  // namespace tamago
