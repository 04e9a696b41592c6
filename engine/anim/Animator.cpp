// One animation pass of a state machine:
//  1. a state entered by play() from outside the pass (or the default state on the first pass) is
//     shown at its entry time; otherwise the clip time moves on by dt × speed × the state's speed;
//  2. events in the time just played fire (once per loop, wrap-around included);
//  3. the first listed transition whose conditions hold is taken and consumes the triggers it
//     tests; the new state starts at time 0 and its events at 0 fire;
//  4. the current state's behaviours run (they may play() a state: it is shown by this pass);
//  5. every track of the current clip writes its value at the clip's time. A bool field that
//     turned true anywhere in the time just played is written true even when its key turned it
//     false again within that time, so a short flag is never stepped over — also when the pass
//     leaves the state that raised it (the flag is then written true after the new state's values).
// The frame step of the next frame reads what this pass wrote: a bool key true over clip times
// [a, b) is read true by the frame steps after the passes that end in [a, b) — at 60 frames per
// second with keys on frame boundaries, a span of n frames is read true by exactly n frame steps.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"

namespace tamago {

namespace {
// A huge step over a tiny looping clip fires the events of at most this many loops.
constexpr int kMaxLoopsPerPass = 8;
}  // namespace

// Binds the controller and joins the animation pass. If the system is not installed yet there is
// no service to join, and the AnimationRuntime constructor picks the component up later.
void Animator::awake() {
    bindController();
    if (auto* system = engine().service<AnimationSystem>()) system->add(this);
}

// Brings the runtime state in line with the `controller` field. The parameter setters, play() and
// advance() call it first, so a controller assigned at any moment takes effect at the next such
// call, with parameters at their defaults and no current state.
void Animator::bindController() {
    if (controller.get() == bound_) return;
    bound_ = controller.get();
    values_.clear();
    state_ = -1;
    played_ = 0;
    fresh_ = false;
    entryEvents_ = false;
    // Bindings point at tracks inside the old controller's clips, so they must go together with
    // it.
    bindings_.clear();
    behaviours_.clear();
    if (!bound_) return;
    // values_ runs parallel to the controller's parameters and holds every type as a float, with
    // bools as 1 or 0. Triggers start unset whatever their default says.
    for (const auto& p : bound_->parameters)
        values_.push_back(p.type == ParamType::Trigger ? 0.0f : p.defaultValue);
    // Makes one empty list per state; behavioursOf() fills a list when it is first needed.
    behaviours_.resize(bound_->states.size());
}

// Index of a parameter, or -1 without a controller, for an unknown name or for another type. The
// setters then do nothing, so setBool on an Int parameter leaves it as it was.
int Animator::param(std::string_view name, ParamType type) {
    bindController();
    if (!bound_) return -1;
    const int i = bound_->parameterIndex(name);
    return i >= 0 && bound_->parameters[static_cast<size_t>(i)].type == type ? i : -1;
}

// Being const, this cannot bind. Until a newly assigned controller is bound it answers with that
// controller's defaults, since values_ still belongs to the old one.
float Animator::readParam(std::string_view name, ParamType type) const {
    const AnimatorController* c = controller.get();
    if (!c) return 0;
    const int i = c->parameterIndex(name);
    if (i < 0 || c->parameters[static_cast<size_t>(i)].type != type) return 0;
    return c == bound_ ? values_[static_cast<size_t>(i)] : c->parameters[static_cast<size_t>(i)].defaultValue;
}

void Animator::setTrigger(std::string_view name) {
    if (int i = param(name, ParamType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 1;
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = param(name, ParamType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 0;
}
bool Animator::isTriggerSet(std::string_view name) const {
    return readParam(name, ParamType::Trigger) != 0;
}
// Kept as a float, which holds whole numbers exactly up to 16,777,216.
void Animator::setInteger(std::string_view name, int value) {
    if (int i = param(name, ParamType::Int); i >= 0)
        values_[static_cast<size_t>(i)] = static_cast<float>(value);
}
int Animator::getInteger(std::string_view name) const {
    return static_cast<int>(std::lround(readParam(name, ParamType::Int)));
}
void Animator::setBool(std::string_view name, bool value) {
    if (int i = param(name, ParamType::Bool); i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
bool Animator::getBool(std::string_view name) const {
    return readParam(name, ParamType::Bool) != 0;
}
void Animator::setFloat(std::string_view name, float value) {
    if (int i = param(name, ParamType::Float); i >= 0) values_[static_cast<size_t>(i)] = value;
}
float Animator::getFloat(std::string_view name) const {
    return readParam(name, ParamType::Float);
}

// Before the first pass this is the default state, so the length and name queries already have an
// answer; null without a controller or without states.
const AnimState* Animator::shownState() const {
    if (bound_ && state_ >= 0) return &bound_->states[static_cast<size_t>(state_)];
    const AnimatorController* c = controller.get();
    if (!c || c->states.empty()) return nullptr;
    return &c->states[static_cast<size_t>(c->defaultState)];
}

float Animator::currentClipLength() const {
    const AnimState* s = shownState();
    return s ? s->clip->length : 0;
}
float Animator::currentClipFrameRate() const {
    const AnimState* s = shownState();
    return s ? s->clip->frameRate : 0;
}
std::string_view Animator::currentStateName() const {
    const AnimState* s = shownState();
    return s ? std::string_view(s->name) : std::string_view();
}
bool Animator::isInState(std::string_view state) const {
    const AnimState* s = shownState();
    return s && s->name == state;
}
// Counts on past 1, because played_ is not wrapped: 2.5 seconds into a looping clip of 1 second
// gives 2.5.
float Animator::normalizedTime() const {
    if (!bound_ || state_ < 0) return 0;
    return static_cast<float>(played_ / bound_->states[static_cast<size_t>(state_)].clip->length);
}

// Enters a state at a fraction of its clip: 0.5 of a clip of 0.8 seconds starts at 0.4, and a
// negative fraction counts as 0. Answers false without a controller or for an unknown state.
// Replaying the current state moves its time without running the exit and enter behaviours.
bool Animator::play(std::string_view state, float normalizedTime) {
    bindController();
    if (!bound_) return false;
    const int s = bound_->stateIndex(state);
    if (s < 0) return false;
    const double at =
        std::max(0.0f, normalizedTime) * double(bound_->states[static_cast<size_t>(s)].clip->length);
    // Must be read before enterState() overwrites state_.
    const bool other = s != state_;
    enterState(s, at, false);
    // Inside a pass, jumped_ stops the remaining events and transitions, and entryEvents_ has the
    // next pass include the events at the entry time. Outside a pass, fresh_ makes the next pass
    // show the entry time before the clock moves.
    if (inPass_) {
        jumped_ = true;
        entryEvents_ = entryEvents_ || other;
    } else
        fresh_ = true;
    return true;
}

// The controller's behaviours serve as prototypes. They are cloned on first use, so Animators
// sharing a controller do not share behaviour state.
std::vector<std::unique_ptr<StateBehaviour>>& Animator::behavioursOf(int state) {
    auto& list = behaviours_[static_cast<size_t>(state)];
    const auto& protos = bound_->states[static_cast<size_t>(state)].behaviours;
    if (list.size() != protos.size()) {
        list.clear();
        for (const auto& p : protos) list.push_back(p->clone());
    }
    return list;
}

// Switches to `state` at `time`. With `reenter` a move to the current state also counts as a
// change and runs its exit and enter behaviours.
void Animator::enterState(int state, double time, bool reenter) {
    const bool change = state != state_ || reenter;
    // Runs while state_ is still the old one, so an exit behaviour that asks for the current state
    // sees the one being left.
    if (change && state_ >= 0)
        for (auto& b : behavioursOf(state_)) b->onStateExit(*this);
    // The same state keeps its bindings, unless none were found; then the search is repeated.
    const bool newState = state != state_ || bindings_.empty();
    state_ = state;
    played_ = time;
    if (newState) resolveBindings();
    // Last, so that enter behaviours see the new state, time and bindings.
    if (change)
        for (auto& b : behavioursOf(state_)) b->onStateEnter(*this);
}

// Finds the object and component each track writes to, once on entry and not in every pass. A
// track without a match gets no binding and is skipped; an object created later is found when a
// state is next entered with a fresh search.
void Animator::resolveBindings() {
    bindings_.clear();
    const AnimationClip& clip = *bound_->states[static_cast<size_t>(state_)].clip;
    const Registry& registry = engine().registry();
    for (const auto& tr : clip.tracks) {
        SceneObject* o = tr.path.empty() ? &object() : object().find(tr.path);
        if (!o) continue;
        Binding b;
        b.track = &tr;
        b.object = o;
        // These write to the object itself and need no component.
        if (tr.property == TrackProperty::PositionX || tr.property == TrackProperty::PositionY ||
            tr.property == TrackProperty::Scale || tr.property == TrackProperty::ScaleX ||
            tr.property == TrackProperty::ScaleY || tr.property == TrackProperty::Rotation ||
            tr.property == TrackProperty::Active) {
            bindings_.push_back(std::move(b));
            continue;
        }
        // The first component that fits wins. If the track names no component, that is the first
        // one whose kind has a matching animated field.
        for (const auto& c : o->components()) {
            if (c->removed()) continue;
            if (!tr.component.empty() && (!c->kind() || c->kind()->name != tr.component)) continue;
            Component* comp = c.get();
            if (tr.property == TrackProperty::Enabled) {
                b.target = Binding::Target::Component;
            } else if (tr.property == TrackProperty::Field) {
                b.field = registry.numericField(*comp, tr.field);
                if (!b.field) continue;
                b.target = Binding::Target::Component;
            } else {
                // Sprite, colour and alpha tracks write the field the kind marked animated.
                const ComponentKind* kind = comp->kind();
                if (!kind) continue;
                if (tr.property == TrackProperty::Sprite) {
                    b.field = kind->animatedField(typeid(std::shared_ptr<Sprite>));
                } else {
                    // Alpha prefers the alpha of an animated colour and takes a plain float field
                    // only if the kind has no such colour.
                    b.field = kind->animatedField(typeid(Color));
                    if (!b.field && tr.property == TrackProperty::Alpha)
                        b.field = kind->animatedField(typeid(float));
                }
                if (!b.field) continue;
                b.target = Binding::Target::Component;
            }
            b.component = comp;
            bindings_.push_back(std::move(b));
            break;
        }
    }
}

double Animator::clipTime(double played) const {
    const AnimationClip& clip = *bound_->states[static_cast<size_t>(state_)].clip;
    const double L = clip.length;
    if (!clip.loop) return std::min(played, L);
    // A time a hair short of the loop's end counts as the start of the next loop, so rounding does
    // not show the last key for an extra frame. The shift can leave a tiny negative rest, which
    // becomes 0.
    const double t = std::fmod(played + kAnimTimeEpsilon, L) - kAnimTimeEpsilon;
    return t < 0 ? 0 : t;
}

// All conditions must hold, so a transition without conditions is limited only by its exit time.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const auto& c : t.conditions) {
        const float v = values_[static_cast<size_t>(c.param)];
        bool ok = false;
        switch (c.op) {
            case AnimCondition::Op::TriggerSet:
                ok = v != 0;
                break;
            case AnimCondition::Op::Equals:
                ok = v == c.value;
                break;
            case AnimCondition::Op::NotEquals:
                ok = v != c.value;
                break;
            case AnimCondition::Op::Greater:
                ok = v > c.value;
                break;
            case AnimCondition::Op::Less:
                ok = v < c.value;
                break;
            case AnimCondition::Op::IsTrue:
                ok = v != 0;
                break;
            case AnimCondition::Op::IsFalse:
                ok = v == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes at most one transition, the first in the controller's order that qualifies. `lo` and
// `played` describe the stretch just played in the state being left.
bool Animator::takeTransition(double lo, bool played) {
    const double length = bound_->states[static_cast<size_t>(state_)].clip->length;
    for (int index : bound_->transitionsFrom(state_)) {
        const AnimTransition& t = bound_->transitions[static_cast<size_t>(index)];
        // A negative `from` means any state. Without this test such a transition would restart its
        // own target in every pass while its conditions hold.
        if (t.from < 0 && !t.reenter && t.to == state_) continue;
        // Compared with the unwrapped time, so an exit time of 2 waits for two full loops. A
        // negative exit time means no wait.
        if (t.exitTime >= 0 && played_ + kAnimTimeEpsilon < double(t.exitTime) * length) continue;
        if (!conditionsHold(t)) continue;
        // Consumed only once the whole transition is accepted; a trigger tested by a refused
        // transition stays set for a later pass.
        for (const auto& c : t.conditions)
            if (c.op == AnimCondition::Op::TriggerSet) values_[static_cast<size_t>(c.param)] = 0;
        // Collected before enterState(), which replaces the bindings and the state that
        // turnedTrue() reads. advance() writes these flags at the end.
        if (played)
            for (const auto& b : bindings_)
                if (b.field && b.field->numeric == NumericType::Bool && b.component &&
                    turnedTrue(*b.track, lo, played_))
                    raised_.emplace_back(b.component, b.field);
        enterState(t.to, 0, true);
        return true;
    }
    return false;
}

// Fires the events in (lo, hi], or from `lo` itself when `inclusive`. The bounds are unwrapped
// times: in a loop of 1 second with an event at 0.25, a step from 0.9 to 1.3 covers loops 0 and 1
// and fires the event once, at 1.25.
void Animator::fireEvents(double lo, double hi, bool inclusive) {
    const int state = state_;
    const AnimationClip& clip = *bound_->states[static_cast<size_t>(state)].clip;
    if (clip.events.empty()) return;
    const double L = clip.length;
    int first = 0, last = 0;
    if (clip.loop) {
        first = static_cast<int>(std::floor(lo / L));
        // Uses the same tolerance as clipTime(), so the events at 0 fire in the pass that shows
        // the new loop.
        last = static_cast<int>(std::floor((hi + kAnimTimeEpsilon) / L));
        // After a huge step the latest loops are kept and the earlier ones dropped.
        first = std::max(first, last - kMaxLoopsPerPass + 1);
    } else {
        // Once a clip that plays once is over, both bounds sit at its end and the span is empty,
        // so its last events do not repeat.
        lo = std::min(lo, L);
        hi = std::min(hi, L);
    }
    const Registry& registry = engine().registry();
    for (int k = first; k <= last; ++k) {
        for (const auto& e : clip.events) {
            const double g = k * L + e.time - kAnimTimeEpsilon;
            if (g > hi) break;
            // The inclusive test allows for the shift in `g`; without it an event exactly at the
            // entry time would be missed.
            if (inclusive ? g < lo - 2 * kAnimTimeEpsilon : g <= lo) continue;
            registry.callOnObject(object(), e.call, e.arg);
            if (state_ != state || jumped_ || !bound_) return;  // an event moved the machine elsewhere
        }
    }
}

// Whether a track had a true key in the stretch just played, with the unwrapped bounds mapped into
// the clip.
bool Animator::turnedTrue(const AnimationTrack& track, double lo, double hi) const {
    const AnimationClip& clip = *bound_->states[static_cast<size_t>(state_)].clip;
    const double L = clip.length;
    if (!clip.loop) return track.turnsTrueIn(std::min(lo, L), std::min(hi, L));
    // A step of a whole loop or more passes each key, so one true key anywhere is enough.
    if (hi - lo >= L) return track.turnsTrueIn(-1, L);
    const double a = clipTime(lo), b = clipTime(hi);
    if (a <= b) return track.turnsTrueIn(a, b);
    // The step crossed the loop's end: with a length of 1, 0.9 to 1.1 becomes 0.9 to 1 plus the
    // start up to 0.1. The -1 lets a key at 0 count.
    return track.turnsTrueIn(a, L) || track.turnsTrueIn(-1, b);
}

// Writes in track order, so of two tracks on the same property the later one stays. Targets are
// looked up again in each pass, and one that is gone is skipped.
void Animator::writeValues(double lo, double hi, bool played) {
    const double t = clipTime(played_);
    for (const auto& b : bindings_) {
        SceneObject* o = b.object.get();
        if (!o) continue;
        const AnimationTrack& tr = *b.track;
        Component* c = b.component.get();
        switch (tr.property) {
            case TrackProperty::PositionX:
            case TrackProperty::PositionY: {
                // Read back first, so that a track for one axis leaves the other axes as they are.
                Vec3 p = o->localPosition();
                (tr.property == TrackProperty::PositionX ? p.x : p.y) = tr.sample(t);
                o->setLocalPosition(p);
                break;
            }
            case TrackProperty::Scale:
            case TrackProperty::ScaleX:
            case TrackProperty::ScaleY: {
                Vec3 s = o->localScale();
                const float v = tr.sample(t);
                if (tr.property != TrackProperty::ScaleY) s.x = v;
                if (tr.property != TrackProperty::ScaleX) s.y = v;
                o->setLocalScale(s);
                break;
            }
            case TrackProperty::Rotation:
                o->setRotation(tr.sample(t));
                break;
            case TrackProperty::Active: {
                const bool on = tr.sample(t) != 0;
                if (o->activeSelf() != on) o->setActive(on);
                break;
            }
            case TrackProperty::Sprite: {
                if (!c) break;
                // Before the first key keyAt() gives -1, and the first sprite is shown.
                const auto& sprite =
                    tr.sprites[static_cast<size_t>(std::max(tr.keyAt(t + kAnimTimeEpsilon), 0))];
                if (auto* field = b.field->in<std::shared_ptr<Sprite>>(c)) *field = sprite;
                break;
            }
            case TrackProperty::Color: {
                if (!c) break;
                const Color col{tr.sample(t, 0), tr.sample(t, 1), tr.sample(t, 2), tr.sample(t, 3)};
                if (auto* field = b.field->in<Color>(c)) *field = col;
                break;
            }
            case TrackProperty::Alpha: {
                if (!c) break;
                const float a = tr.sample(t);
                if (auto* color = b.field->in<Color>(c))
                    color->a = a;
                else if (auto* alpha = b.field->in<float>(c))
                    *alpha = a;
                break;
            }
            case TrackProperty::Enabled:
                if (c) c->setEnabled(tr.sample(t) != 0);
                break;
            case TrackProperty::Field: {
                if (!c) break;
                float v = tr.sample(t);
                // After an entry or a jump `lo` and `hi` do not bound one stretch of this clip, so
                // `played` is false and the sampled value stands.
                if (played && v == 0 && b.field->numeric == NumericType::Bool && turnedTrue(tr, lo, hi))
                    v = 1;
                b.field->setNumber(c, v);
                break;
            }
        }
    }
}

// Runs one pass; the order of the steps is part of the behaviour. `dt` is scaled by the Animator's
// speed and the state's speed: 0.02 × 1.5 × 2 moves the clip by 0.06 seconds.
void Animator::advance(float dt) {
    bindController();
    if (!bound_ || bound_->states.empty()) return;
    inPass_ = true;
    jumped_ = false;
    if (state_ < 0) {
        enterState(bound_->defaultState, 0, false);
        fresh_ = true;
    }
    // Taken after the default state is entered, so it is the start of this pass's stretch in the
    // current state.
    const double lo = played_;
    const bool entry = fresh_;
    const bool fromEntry = entry || entryEvents_;
    // Cleared before any event or behaviour runs, so that a play() made during this pass can set
    // entryEvents_ for the next one.
    fresh_ = false;
    entryEvents_ = false;
    if (!entry) {
        const double step = double(dt) * speed * bound_->states[static_cast<size_t>(state_)].speed;
        // With a zero or negative speed the time stands still; clips do not run backwards.
        if (step > 0) played_ += step;
    }
    fireEvents(lo, played_, fromEntry);
    if (state_ < 0) {  // an event gave the machine another controller: it starts with the next pass
        inPass_ = false;
        return;
    }
    bool moved = entry || jumped_;
    raised_.clear();
    // A play() from an event takes precedence: no transition is tried after it in this pass.
    if (bound_ && !jumped_ && takeTransition(lo, !entry)) {
        moved = true;
        fireEvents(0, 0, true);
    }
    if (bound_ && state_ >= 0) {
        auto& list = behavioursOf(state_);
        // A play() from a behaviour does not end this loop: the rest of the old state's behaviours
        // still run, and the values written next are those of the new state.
        for (size_t i = 0; i < list.size(); ++i) list[i]->onStateUpdate(*this);
        writeValues(lo, played_, !moved && !jumped_);
        // After writeValues(), so the new state's tracks cannot overwrite a flag raised by the
        // state just left.
        for (const auto& [component, field] : raised_)
            if (Component* c = component.get()) field->setNumber(c, 1);
    }
    raised_.clear();
    inPass_ = false;
}

}  // namespace tamago
