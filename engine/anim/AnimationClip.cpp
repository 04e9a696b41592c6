// Track sampling and the clip parser (the file format is described in AnimatorController.cpp).
#include "engine/anim/internal/AnimationClip.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/internal/FieldCodec.h"

namespace tamago {

// Samples keyed tracks and builds clips from their JSON form. A track keeps its keys in two
// parallel lists, one time and width() floats per key, and the sampling relies on what the parser
// enforces: at least one key and times that do not go back. The parser settles the frame rate and
// the time unit first, since the times of tracks, events and the length are scaled by them. An
// error is recorded in the LoadContext and ends the parse.
int AnimationTrack::keyAt(double t) const {
    auto it = std::upper_bound(times.begin(), times.end(), t, [](double v, float k) { return v < k; });
    return static_cast<int>(it - times.begin()) - 1;
}

// Value of channel `ch` at clip time `t`. Keys at 0 and 0.5 with the values 10 and 20 give 15 at
// 0.25; before the first key the first value holds, and from the last key on the last one does.
float AnimationTrack::sample(double t, int ch) const {
    const int w = width();
    if (times.empty()) return 0;
    if (stepped) {
        // A time that rounding left just short of a key counts as having reached it; otherwise a
        // stepped value would come one frame late.
        const int k = std::max(keyAt(t + kAnimTimeEpsilon), 0);
        return values[static_cast<size_t>(k * w + ch)];
    }
    // With two keys at the same time this finds the later one, so the value jumps there instead of
    // blending.
    const int k = keyAt(t);
    if (k < 0) return values[static_cast<size_t>(ch)];
    if (k + 1 >= static_cast<int>(times.size())) return values[static_cast<size_t>(k * w + ch)];
    const double t0 = times[static_cast<size_t>(k)], t1 = times[static_cast<size_t>(k + 1)];
    const float f = t1 > t0 ? static_cast<float>((t - t0) / (t1 - t0)) : 1.0f;
    return lerp(values[static_cast<size_t>(k * w + ch)], values[static_cast<size_t>((k + 1) * w + ch)], f);
}

// Looks for a non-zero key in (lo, hi], with the key times moved a hair earlier as in stepped
// sampling. With true at 0.10 and false at 0.11, a step from 0.09 to 0.12 answers true although
// the sample at 0.12 is 0. A caller that wants the key at 0 included passes a negative `lo`. It
// reads one value per key, so it suits tracks of width 1.
bool AnimationTrack::turnsTrueIn(double lo, double hi) const {
    for (size_t i = 0; i < times.size(); ++i) {
        const double k = times[i] - kAnimTimeEpsilon;
        // The times ascend, so no later key can fall inside the span.
        if (k > hi) break;
        if (k > lo && values[i] != 0) return true;
    }
    return false;
}

namespace {

struct PropertyName {
    const char* name;
    TrackProperty property;
};
constexpr PropertyName kProperties[] = {
    {"position.x", TrackProperty::PositionX}, {"position.y", TrackProperty::PositionY},
    {"scale", TrackProperty::Scale},          {"scale.x", TrackProperty::ScaleX},
    {"scale.y", TrackProperty::ScaleY},       {"rotation", TrackProperty::Rotation},
    {"sprite", TrackProperty::Sprite},        {"color", TrackProperty::Color},
    {"alpha", TrackProperty::Alpha},          {"active", TrackProperty::Active},
    {"enabled", TrackProperty::Enabled},      {"field", TrackProperty::Field},
};

// Reads a clip with a borrowed engine and context, which must outlive the parser. scale_ is the
// factor from the file's time unit to seconds and belongs to the clip being read.
class ClipParser {
  public:
    ClipParser(Engine& engine, LoadContext& ctx) : engine_(engine), ctx_(ctx) {}

    std::shared_ptr<AnimationClip> parse(const Json& j, const std::string& path) {
        if (!j.is_object()) return fail(path, "expected a clip object");
        auto clip = std::make_shared<AnimationClip>();
        for (auto& [k, v] : j.items()) {
            // A setting outside this list is an error, so a misspelt name is reported instead of
            // being silently ignored.
            static const char* known[] = {"name",   "length", "frameRate", "loop",
                                          "timeIn", "tracks", "events"};
            if (std::find_if(std::begin(known), std::end(known),
                             [&key = k](const char* n) { return key == n; }) == std::end(known))
                return fail(jsonPathJoin(path, k), "unknown clip setting \"" + k + "\"");
        }
        if (j.contains("name") &&
            !FieldCodec<std::string>::decode(j["name"], clip->name, ctx_, path + "/name"))
            return nullptr;
        if (j.contains("frameRate") &&
            !FieldCodec<float>::decode(j["frameRate"], clip->frameRate, ctx_, path + "/frameRate"))
            return nullptr;
        // Must come before the two divisions by the frame rate below. Written as a negation, the
        // test turns away NaN as well as 0 and negative rates.
        if (!(clip->frameRate > 0)) return fail(path + "/frameRate", "the frame rate must be above 0");
        if (j.contains("loop") && !FieldCodec<bool>::decode(j["loop"], clip->loop, ctx_, path + "/loop"))
            return nullptr;
        scale_ = 1;
        if (j.contains("timeIn")) {
            const Json& u = j["timeIn"];
            // At 30 frames per second a time of 15 becomes 0.5 seconds.
            if (u == "frames")
                scale_ = 1.0 / clip->frameRate;
            else if (u != "seconds")
                return fail(path + "/timeIn", "expected \"seconds\" or \"frames\"");
        }
        double end = 0;
        if (j.contains("tracks")) {
            const Json& tracks = j["tracks"];
            if (!tracks.is_array()) return fail(path + "/tracks", "expected a list of tracks");
            for (size_t i = 0; i < tracks.size(); ++i) {
                AnimationTrack t;
                if (!track(tracks[i], jsonPathJoin(path + "/tracks", i), t)) return nullptr;
                // The last key is the latest one, because track() refuses times that go back.
                if (!t.times.empty()) end = std::max(end, static_cast<double>(t.times.back()));
                clip->tracks.push_back(std::move(t));
            }
        }
        if (j.contains("events")) {
            const Json& events = j["events"];
            if (!events.is_array()) return fail(path + "/events", "expected a list of events");
            for (size_t i = 0; i < events.size(); ++i) {
                AnimationEvent e;
                if (!event(events[i], jsonPathJoin(path + "/events", i), e)) return nullptr;
                end = std::max(end, static_cast<double>(e.time));
                clip->events.push_back(std::move(e));
            }
            // Animator::fireEvents stops at the first event past its span, so the order matters.
            // The stable sort keeps events of equal time in the order of the file.
            std::stable_sort(
                clip->events.begin(), clip->events.end(),
                [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        // Without a length the clip ends at its latest key or event. A given length is taken in
        // the file's unit and may be shorter, which leaves the later keys and events out of reach.
        double length = end;
        if (j.contains("length")) {
            if (!j["length"].is_number()) return fail(path + "/length", "expected a number");
            length = j["length"].get<double>() * scale_;
            if (length < 0) return fail(path + "/length", "the length cannot be negative");
        }
        // At least one frame long: a lone key at 0 at 10 frames per second gives 0.1 seconds. The
        // Animator divides by the length, so it must not be 0.
        clip->length = static_cast<float>(std::max(length, 1.0 / clip->frameRate));
        return clip;
    }

  private:
    // Returns a null that converts to the parser's result type, so a caller can report and leave
    // in one statement.
    std::nullptr_t fail(const std::string& path, const std::string& message) {
        ctx_.fail(path, message);
        return nullptr;
    }

    bool time(const Json& j, const std::string& path, float& out) {
        if (!j.is_number() || j.get<double>() < 0) return ctx_.fail(path, "expected a time of 0 or more");
        out = static_cast<float>(j.get<double>() * scale_);
        return true;
    }

    // Fills `t` from one track. The property, the component kind and the field are settled before
    // the keys, because they decide how value() reads a key.
    bool track(const Json& j, const std::string& path, AnimationTrack& t) {
        if (!j.is_object()) return ctx_.fail(path, "expected a track object");
        for (auto& [k, v] : j.items())
            if (k != "path" && k != "property" && k != "component" && k != "field" && k != "keys" &&
                k != "interpolation")
                return ctx_.fail(jsonPathJoin(path, k), "unknown track setting \"" + k + "\"");
        if (j.contains("path") && !FieldCodec<std::string>::decode(j["path"], t.path, ctx_, path + "/path"))
            return false;
        if (j.contains("component") &&
            !FieldCodec<std::string>::decode(j["component"], t.component, ctx_, path + "/component"))
            return false;
        if (j.contains("field") &&
            !FieldCodec<std::string>::decode(j["field"], t.field, ctx_, path + "/field"))
            return false;
        // A track without a property is a field track, which then has to name its component and
        // field.
        std::string prop = j.contains("property") ? "" : "field";
        if (j.contains("property") &&
            !FieldCodec<std::string>::decode(j["property"], prop, ctx_, path + "/property"))
            return false;
        auto p = std::find_if(std::begin(kProperties), std::end(kProperties),
                              [&](const PropertyName& n) { return prop == n.name; });
        if (p == std::end(kProperties))
            return ctx_.fail(path + "/property", "unknown property \"" + prop + "\"");
        t.property = p->property;

        const ComponentKind* kind = nullptr;
        if (!t.component.empty()) {
            kind = engine_.registry().find(t.component);
            if (!kind)
                return ctx_.fail(path + "/component", "unknown component kind \"" + t.component + "\"");
        }
        bool isBoolField = false;
        if (t.property == TrackProperty::Enabled && !kind)
            return ctx_.fail(path, "an enabled track names its component kind");
        if (t.property == TrackProperty::Field) {
            if (!kind || t.field.empty())
                return ctx_.fail(path, "a field track names its component kind and field");
            // Checked against the registry at load time, so a wrong field name is an error here
            // and not a track that does nothing.
            const FieldInfo* f = kind->field(t.field);
            if (!f || f->numeric == NumericType::None)
                return ctx_.fail(path + "/field",
                                 t.component + " has no bool, int or float field \"" + t.field + "\"");
            isBoolField = f->numeric == NumericType::Bool;
            // Int and bool fields step, so an int going from 0 to 3 does not pass through
            // fractions.
            t.stepped = f->numeric != NumericType::Float;
        }
        const bool boolValued =
            isBoolField || t.property == TrackProperty::Active || t.property == TrackProperty::Enabled;
        if (boolValued || t.property == TrackProperty::Sprite) t.stepped = true;
        // This can turn a linear track into a stepped one but not the reverse: "linear" on an
        // active or sprite track leaves it stepped.
        if (j.contains("interpolation")) {
            const Json& m = j["interpolation"];
            if (m == "step")
                t.stepped = true;
            else if (m != "linear")
                return ctx_.fail(path + "/interpolation", "expected \"linear\" or \"step\"");
        }

        // An empty list is refused because the Animator falls back to key 0 for times before the
        // first key.
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
            return ctx_.fail(path + "/keys", "expected a list of [time, value] keys");
        const Json& keys = j["keys"];
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto kp = jsonPathJoin(path + "/keys", i);
            const Json& key = keys[i];
            if (!key.is_array() || key.size() != 2) return ctx_.fail(kp, "expected [time, value]");
            float at = 0;
            if (!time(key[0], kp + "/0", at)) return false;
            // Equal times pass, which is how a track makes a sudden jump.
            if (!t.times.empty() && at < t.times.back())
                return ctx_.fail(kp + "/0", "key times must not go back");
            t.times.push_back(at);
            if (!value(key[1], kp + "/1", t, boolValued)) return false;
        }
        return true;
    }

    // Appends the floats of one key: four for a colour, one for the other properties. That keeps
    // `values` in step with the time the caller has just added.
    bool value(const Json& v, const std::string& path, AnimationTrack& t, bool boolValued) {
        if (t.property == TrackProperty::Sprite) {
            std::shared_ptr<Sprite> sprite;
            if (!FieldCodec<std::shared_ptr<Sprite>>::decode(v, sprite, ctx_, path)) return false;
            t.sprites.push_back(std::move(sprite));
            // The value is the sprite's place in `sprites`. Each key adds one sprite, so that
            // place equals the key's index, and the Animator can look a sprite up by key.
            t.values.push_back(static_cast<float>(t.sprites.size() - 1));
            return true;
        }
        if (t.property == TrackProperty::Color) {
            Color c;
            if (!FieldCodec<Color>::decode(v, c, ctx_, path)) return false;
            t.values.insert(t.values.end(), {c.r, c.g, c.b, c.a});
            return true;
        }
        // A bool track also takes numbers, which fall through to the number case below; there
        // anything but 0 reads as true.
        if (boolValued && v.is_boolean()) {
            t.values.push_back(v.get<bool>() ? 1.0f : 0.0f);
            return true;
        }
        if (!v.is_number())
            return ctx_.fail(path, boolValued ? "expected true or false" : "expected a number");
        t.values.push_back(v.get<float>());
        return true;
    }

    bool event(const Json& j, const std::string& path, AnimationEvent& e) {
        if (!j.is_object()) return ctx_.fail(path, "expected an event object");
        for (auto& [k, v] : j.items())
            if (k != "time" && k != "call" && k != "arg")
                return ctx_.fail(jsonPathJoin(path, k), "unknown event setting \"" + k + "\"");
        if (!j.contains("time") || !time(j["time"], path + "/time", e.time))
            return ctx_.fail(path, "expected a time");
        if (!j.contains("call") || !j["call"].is_string() || j["call"].get<std::string>().empty())
            return ctx_.fail(path + "/call", "expected the name of an operation");
        e.call = j["call"].get<std::string>();
        if (j.contains("arg")) {
            const Json& a = j["arg"];
            // Tested before is_number(), which is true for integers as well: 3 arrives as an int,
            // 3.0 as a float. Without an argument `e.arg` keeps its initial value.
            if (a.is_number_integer())
                e.arg = a.get<int>();
            else if (a.is_number())
                e.arg = a.get<float>();
            else if (a.is_string())
                e.arg = a.get<std::string>();
            else
                return ctx_.fail(path + "/arg", "expected a number or a string");
        }
        return true;
    }

    Engine& engine_;
    LoadContext& ctx_;
    double scale_ = 1;
};

}  // namespace

std::shared_ptr<AnimationClip> parseAnimationClip(Engine& engine, const Json& j, const std::string& where,
                                                  std::string& error) {
    LoadContext ctx(engine, where);
    // The empty path makes error locations start at the root of this document; `error` is written
    // only on failure.
    auto clip = ClipParser(engine, ctx).parse(j, "");
    if (!clip) error = ctx.error();
    return clip;
}

// The controller parser shares the clip parser with its LoadContext; declared in AnimatorController.cpp.
std::shared_ptr<AnimationClip> parseClipInContext(Engine& engine, LoadContext& ctx, const Json& j,
                                                  const std::string& path) {
    // Errors stay in the caller's context, with `path` in front of the clip's own locations.
    return ClipParser(engine, ctx).parse(j, path);
}

}  // namespace tamago
