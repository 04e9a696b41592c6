// The scene actors of the round: sound events, the crack overlay's frame hold, the pan's dip, the
// camera shake and the falling egg.
#include "game/round/RoundActors.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "game/round/GameMainController.h"
#include "game/shell/GameSound.h"

namespace tamago {

// ------------------------------------------------------------------ arm and body

namespace {
// Writing 1 starts the dip that FrypanScript::update carries out. A hit during a dip starts it
// over, which keeps the pan down longer.
void dipPan(const Ref<SceneObject>& pan) {
    if (SceneObject* p = pan.get())
        if (auto* f = p->get<FrypanScript>()) f->downFlag = 1;
}
}  // namespace

// The sound follows the arm's copy of the mood: one for calm, another for every other mood.
void OkanUdeScript::PlayEffectShock01SE() {
    playSE(engine(), OkanAttackMode != GameMainController::kMoodCalm ? "se07" : "se06");
    dipPan(goFryPan);
}

// A charged strike sounds the same in all moods.
void OkanUdeScript::PlayEffectShock01TameSE() {
    playSE(engine(), "se16");
    dipPan(goFryPan);
}

// This and the next two only play sounds; the mood itself is changed by the controller.
void OkanHontaiScript::PlaySEHyperChange() {
    playSE(engine(), "se04");
}
void OkanHontaiScript::PlaySEHyperReverse() {
    playSE(engine(), "se05");
}
void OkanHontaiScript::PlaySESuperChangeSecondStart() {
    playSE(engine(), "se15");
}

// ------------------------------------------------------------------ crack overlay

void KaraHibiStateScript::onStateUpdate(Animator& animator) {
    // The number of cracks, set by the controller on each crack and set to 0 by the restore.
    const int n = animator.getInteger("KaraHibiState");
    const float length = animator.currentClipLength();
    const float rate = animator.currentClipFrameRate();
    if (length <= 0 || rate <= 0) return;  // no clip to hold
    // Restarts the state at frame n on every update, which holds the clip there. The position is a
    // fraction of the clip: at 0.5 seconds and 10 frames a second, frame 2 is 2 / 0.5 / 10 = 0.4.
    animator.play(animator.currentStateName(), static_cast<float>(n) / length / rate);
}

// ------------------------------------------------------------------ frying pan

void FrypanScript::start() {
    downFlag = 0;
    // The resting height is read once; each dip ends by putting the pan back here.
    startPosy = object().worldPosition().y;
}

void FrypanScript::update() {
    // 0 means at rest.
    if (downFlag < 1 || downFlag > 10) return;
    // From 1, two updates (2 and 3) hold the pan low and the third (4) raises it. The dip is
    // counted in frames, not seconds.
    downFlag += 1;
    Vec3 p = object().worldPosition();
    if (downFlag == 4) {
        downFlag = 0;
        p.y = startPosy;
    } else {
        // Measured from the resting height and not from the current one, so repeated hits do not
        // push the pan further down.
        p.y = startPosy - 0.1f;
    }
    object().setWorldPosition(p);
}

// ------------------------------------------------------------------ camera shake

void CameraShake::start() {
    temp = object().worldPosition();
    // A count above shakeTimer means no shake is running, so the camera starts still.
    count = shakeTimer + 1;
}

void CameraShake::ShakeStart(float timer, float rangeX, float rangeY) {
    shakeTimer = timer;
    shakeRangeX = rangeX;
    shakeRangeY = rangeY;
    count = 0;
    // Zero makes RealdeltaTime take the current moment as its start, so the first step is 0 and
    // not the time since the last shake.
    prev_realtime = 0;
}

// Uses real time, so the slow motion at the end of the round does not stretch a shake.
float CameraShake::RealdeltaTime() {
    const float now = static_cast<float>(engine().time().realtimeSinceStartup());
    if (prev_realtime == 0) prev_realtime = now;
    const float d = now - prev_realtime;
    prev_realtime = now;
    return d;
}

void CameraShake::update() {
    if (count <= shakeTimer) {
        count += RealdeltaTime();
        const float x = engine().random().range(-shakeRangeX, shakeRangeX);
        const float y = engine().random().range(-shakeRangeY, shakeRangeY);
        object().setWorldPosition({x, y, temp.z});
    } else if (!(object().worldPosition() == temp)) {
        // Puts the camera back exactly once; after that the positions are equal and nothing is
        // written.
        object().setWorldPosition(temp);
    }
}

// ------------------------------------------------------------------ falling egg

void FallTamagoScript::start() {
    pos = localXY(object());
    anim = Ref<Animator>(object().get<Animator>());
}

// Starts a fall from the object's present position. Until this is called, update leaves the egg
// alone.
void FallTamagoScript::SetPos() {
    pos = localXY(object());
    startY = pos.y;
    flag = true;
}

void FallTamagoScript::update() {
    if (!(pos.y > 0) || !flag) return;
    const float dt = engine().time().deltaTime();
    // speed is in units per frame at 60 frames a second, positive downward: a speed of 1 over 1/60
    // second moves the egg down by 1.
    pos.y += speed * -60.0f * dt;
    speed += gravity * dt;
    // Plays the effect once, when the egg has fallen past half its starting height, at the place
    // it has reached.
    if (!playEffect && pos.y < startY * 0.5f) {
        if (Animator* e = effect.get()) e->setTrigger("AnimationTrigger");
        if (SceneObject* p = effectParent.get()) setLocalXY(*p, pos);
        playEffect = true;
    }
    // Landing is clamped to exactly 0. Clearing flag here makes the trigger and the callbacks run
    // once per fall.
    if (pos.y < 0) {
        pos.y = 0;
        if (Animator* a = anim.get()) a->setTrigger("Fall");
        startRoutine(callbackRoutine());
        flag = false;
    }
    setLocalXY(object(), pos);
}

Routine FallTamagoScript::callbackRoutine() {
    co_await waitForSeconds(1.0);
    // A copy: a callback may add to the list.
    const auto calls = callbackFadeOut;
    // Empty entries are skipped.
    for (const auto& call : calls)
        if (call) call();
}

}  // namespace tamago
