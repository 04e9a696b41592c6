// Animation clips: keyed tracks on the animated object or a child, and events at times, plus the
// sampling rules every animator shares.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/KindInfo.h"
#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/internal/Assets.h"

namespace tamago {

enum class TrackProperty {
    // The target object's local transform.
    PositionX,
    PositionY,
    Scale,
    ScaleX,
    ScaleY,
    Rotation,
    Sprite,   // SpriteRenderer / Image sprite, stepped
    Color,    // SpriteRenderer / Image colour
    Alpha,    // SpriteRenderer / Image colour alpha, CanvasGroup alpha
    Active,   // SceneObject::setActive, stepped
    Enabled,  // a component's enabled flag, stepped
    Field,    // a registered bool / int / float field
};

struct AnimationTrack {
    std::string path;  // child path from the animated object; empty for the object itself
    TrackProperty property = TrackProperty::PositionX;
    std::string component;      // kind name: required for Enabled and Field, optional for Sprite/Color/Alpha
    std::string field;          // Field only
    bool stepped = false;       // Sprite, Active, Enabled and bool/int fields are always stepped
    std::vector<float> times;   // seconds, ascending
    std::vector<float> values;  // one per key, four (r, g, b, a) per key for Color
    std::vector<std::shared_ptr<Sprite>> sprites;  // Sprite only, one per key

    int width() const { return property == TrackProperty::Color ? 4 : 1; }
    // Index of the last key at or before `t`; -1 before the first key.
    int keyAt(double t) const;
    // The value at `t` (channel `ch`), interpolated unless stepped; holds the end keys outside them.
    float sample(double t, int ch = 0) const;
    // Whether a key with a non-zero value lies in (lo, hi] — a bool that turned true in that span.
    bool turnsTrueIn(double lo, double hi) const;
};

struct AnimationEvent {
    float time = 0;  // seconds
    std::string call;
    OpArg arg;
};

struct AnimationClip {
    std::string name;
    float length = 1;      // seconds, never below one frame
    float frameRate = 60;  // frames per second the clip was authored at
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // ascending by time
};

// Keys and events are compared this much early so that accumulated frame steps land on authored times.
constexpr double kAnimTimeEpsilon = 1e-5;

class Engine;
// Parses a clip from JSON (format in AnimatorController.cpp). `where` prefixes error messages.
std::shared_ptr<AnimationClip> parseAnimationClip(Engine& engine, const Json& j, const std::string& where,
                                                  std::string& error);

// Clip files named by path from a controller ({"animclip": "anim/clips/x.json"}).
template <>
struct AssetKind<AnimationClip> {
    static constexpr const char* key = "animclip";
    static std::shared_ptr<AnimationClip> load(Engine& engine, const Json& ref, std::string& error);
};

}  // namespace tamago
