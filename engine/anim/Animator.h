// The animation state machine on a scene object: parameters, the current state and its clip time,
// and the values its clip writes. Advanced by the AnimationSystem in the frame's animation pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneObject.h"
#include "engine/anim/AnimatorController.h"

namespace tamago {

struct FieldInfo;

// Kind "Animator", fields "controller" ({"controller": "anim/x.json"}) and "speed".
class Animator : public Component {
  public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;  // multiplies the scaled step; 0 holds the clip, below 0 counts as 0

    Animator() = default;
    // A copy starts afresh from the controller's defaults.
    Animator(const Animator& o) : Component(o), controller(o.controller), speed(o.speed) {}

    void awake() override;

    // Parameters by name; names the controller lacks, or of another type, are ignored (getters answer 0).
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;

    float getSpeed() const { return speed; }
    void setSpeed(float s) { speed = s; }

    // Jumps to `state` at a fraction of its clip; answers false for an unknown state. Called from
    // outside the pass, the next pass shows exactly that time (and fires events there) before moving
    // on; called by a state behaviour or an event during the pass, it is shown by this pass, and
    // when it changed the state, the events at the entry time fire with the next pass.
    bool play(std::string_view state, float normalizedTime = 0);
    float currentClipLength() const;
    float currentClipFrameRate() const;
    std::string_view currentStateName() const;
    bool isInState(std::string_view state) const;
    // Clip time played in the current state over the clip's length; passes 1 as loops go round.
    float normalizedTime() const;

    // One animation pass (the AnimationSystem calls it): advances by `dt` × speed × the state's speed.
    void advance(float dt);

    // Operations for scene data (buttons, events).
    void SetTrigger(const std::string& name) { setTrigger(name); }
    void ResetTrigger(const std::string& name) { resetTrigger(name); }
    void PlayState(const std::string& state) { play(state, 0); }

  private:
    friend class AnimationSystem;
    // A track resolved to the object and component it writes, when the state is entered.
    struct Binding {
        enum class Target : uint8_t { Object, Component };
        const AnimationTrack* track = nullptr;
        Target target = Target::Object;
        Ref<SceneObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
    };
    // Back to the default state on the next pass, parameters kept (the object was switched off).
    void restart() { state_ = -1; }
    void bindController();
    int param(std::string_view name, ParamType type);
    float readParam(std::string_view name, ParamType type) const;
    const AnimState* shownState() const;
    void enterState(int state, double time, bool reenter);
    void resolveBindings();
    bool takeTransition(double lo, bool played);
    bool conditionsHold(const AnimTransition& t) const;
    void fireEvents(double lo, double hi, bool inclusive);
    void writeValues(double lo, double hi, bool played);
    bool turnedTrue(const AnimationTrack& track, double lo, double hi) const;
    double clipTime(double played) const;
    std::vector<std::unique_ptr<StateBehaviour>>& behavioursOf(int state);

    const AnimatorController* bound_ = nullptr;
    std::vector<float> values_;  // one per parameter; triggers 0 or 1
    int state_ = -1;
    double played_ = 0;   // seconds of clip time since the state was entered (not wrapped)
    bool fresh_ = false;  // entered by play(): show the entry time before advancing
    bool inPass_ = false;
    bool jumped_ = false;  // play() during this pass
    // play() to another state during the last pass: the next one fires its entry-time events.
    bool entryEvents_ = false;
    std::vector<Binding> bindings_;
    // Bool fields that the state just left turned true in this pass's played time: written true
    // after the new state's values, so a flag at the end of a clip is not lost to the exit.
    std::vector<std::pair<Ref<Component>, const FieldInfo*>> raised_;
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours_;
};

}  // namespace tamago
