// The small components on the objects of the round's scene: the arm's strike flag and sounds, the
// body's sound events, the egg's guard flag and face sets, the crack overlay's frame hold, the frying
// pan's dip, the camera shake and the falling egg of the continue window.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "engine/anim/StateBehaviour.h"
#include "game/continue/FallingEgg.h"
#include "game/continue/UiPlace.h"

namespace tamago {

class Animator;
class Registry;

// The mother's arm. Its strike clips write OkanAttackFlag while the strike reaches the egg and call
// the shock sounds where the hit lands.
class OkanUdeScript : public Component {
  public:
    bool OkanAttackFlag = false;
    int OkanAttackMode = 0;  // the round's mood, written every frame step
    Ref<SceneObject> goFryPan;

    void start() override { OkanAttackMode = 0; }
    void PlayEffectShock01SE();
    void PlayEffectShock01TameSE();
};

// The mother's body: the sound events of its mood animations.
class OkanHontaiScript : public Component {
  public:
    void PlaySEHyperChange();
    void PlaySEHyperReverse();
    void PlaySESuperChangeSecondStart();
};

// The egg. Its tap clip writes TamagoGuardFlag while the pan covers it.
class TamagoScript : public Component {
  public:
    bool TamagoGuardFlag = false;
};

// One egg character's "fun" faces; entry 2 is the broken face.
struct TamagoSprite {
    std::vector<std::shared_ptr<Sprite>> tamagoFunSprite;
};

class TamagoBigScript : public Component {
  public:
    std::vector<TamagoSprite> tamagoSpriteManager;
};

// One egg character's normal faces.
struct TamagoNormalSprite {
    std::vector<std::shared_ptr<Sprite>> tamagoNormalSprite;
};

class TamagoNormalScript : public Component {
  public:
    std::vector<TamagoNormalSprite> tamagoSpriteManager;
};

class TamagoMiddleScript : public Component {
  public:
    std::vector<std::shared_ptr<Sprite>> tamagoMiddleSprite;
};

// State behaviour of the crack overlay: holds its clip on frame "KaraHibiState" (0 whole … 4 broken).
class KaraHibiStateScript : public StateBehaviourOf<KaraHibiStateScript> {
  public:
    void onStateUpdate(Animator& animator) override;
};

// The frying pan dips 0.1 world units for two frames when a strike lands on it.
class FrypanScript : public Component {
  public:
    int downFlag = 0;
    float startPosy = 0;

    void start() override;
    void update() override;
};

// Shakes the camera around the world origin for a time measured in real seconds, so it also runs
// while the game is paused or slowed down.
class CameraShake : public Component {
  public:
    float shakeTimer = 0.1f;
    float shakeRangeX = 1;
    float shakeRangeY = 1;
    float count = 0;
    float prev_realtime = 0;
    Vec3 temp{};

    void start() override;
    void update() override;
    void ShakeStart(float timer, float rangeX, float rangeY);
    float RealdeltaTime();
};

// The new egg that the continue window drops: falls with gravity from where it is released, starts
// its impact effect at half height and calls its landing callbacks a second after it lands.
class FallTamagoScript : public Component, public FallingEgg {
  public:
    std::vector<std::function<void()>> callbackFadeOut;
    Ref<SceneObject> effectParent;
    Ref<Animator> effect;
    Ref<Animator> anim;
    Vec2 pos{};
    float startY = 0;
    float gravity = 0;
    float speed = 0;
    bool flag = false;
    bool playEffect = false;

    void start() override;
    void update() override;
    void SetPos() override;
    void AddCallback(std::function<void()> call) override { callbackFadeOut.push_back(std::move(call)); }
    Routine callbackRoutine();
};

void registerRoundActorKinds(Registry& registry);

}  // namespace tamago
