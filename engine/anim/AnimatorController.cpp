// Controller and clip files under assets/anim/.
//
// Controller (assets/anim/<name>.json):
//   {"parameters": [{"name": "Tap", "type": "trigger"}, {"name": "On", "type": "int", "default": 0},
//                   {"name": "Guard", "type": "bool"}, {"name": "Power", "type": "float", "default": 0.5}],
//    "states": [{"name": "Idle", "clip": "idle", "speed": 1,
//                "behaviours": [{"kind": "KaraHibiStateScript", <its fields>}]}, ...],
//    "defaultState": "Idle",                  (optional; the first state otherwise)
//    "transitions": [{"from": "Idle", "to": "Hit", "when": [<condition>, ...],
//                     "exitTime": 0.9},       (optional: fraction of the source clip that must have played)
//                    {"from": "*", "to": "End", "when": [...], "reenter": false}, ...],
//    "clips": {"idle": <clip>, ...}}
//   A state's "clip" names an entry of "clips", or a clip file when it ends in ".json"
//   ("anim/clips/idle.json", from the resource root). Conditions:
//   {"param": "Tap"} (a trigger is set), {"param": "On", "equals": 1} / "notEquals" / "greater" / "less"
//   (int and float), {"param": "Guard", "is": true} (bool). "from": "*" is any state; such a
//   transition with "reenter": false is skipped while its target is already playing.
//
// Clip (inline or a file of its own):
//   {"length": 0.5, "frameRate": 60, "loop": false, "timeIn": "seconds" | "frames",
//    "tracks": [{"path": "Child/Sub", "property": "position.x", "keys": [[0, 0], [0.25, 1.5]],
//                "interpolation": "linear" | "step"}, ...],
//    "events": [{"time": 0.2, "call": "PlayEffectShock01SE", "arg": 1}, ...]}
//   Times are seconds, or frame numbers at "frameRate" with "timeIn": "frames" (keys, events and
//   length alike). "length" defaults to the last key or event. "path" is relative to the animated
//   object (empty: the object itself). Properties: position.x, position.y, scale (x and y),
//   scale.x, scale.y, rotation (degrees), sprite (values {"sprite": ...}), color ([r, g, b, a] or
//   "#rrggbb[aa]"), alpha, active, enabled (with "component": kind), and field (with "component"
//   and "field": a registered bool, int or float field; "property" may be left out). sprite,
//   color and alpha go to the target's SpriteRenderer, Image or (alpha) CanvasGroup, or to the kind
//   that "component" names. Sprites, active, enabled and bool / int fields are always stepped.
//   An event calls the named operation on every component of the animated object that has it;
//   an integer "arg" is passed as an int, another number as a float, a string as a string.
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/internal/FieldCodec.h"

namespace tamago {

std::shared_ptr<AnimationClip> parseClipInContext(Engine& engine, LoadContext& ctx, const Json& j,
                                                  const std::string& path);

int AnimatorController::parameterIndex(std::string_view n) const {
    auto it = paramIndex_.find(std::string(n));
    return it == paramIndex_.end() ? -1 : it->second;
}

int AnimatorController::stateIndex(std::string_view n) const {
    auto it = stateIndex_.find(std::string(n));
    return it == stateIndex_.end() ? -1 : it->second;
}

void AnimatorController::finish() {
    paramIndex_.clear();
    stateIndex_.clear();
    for (size_t i = 0; i < parameters.size(); ++i)
        paramIndex_.emplace(parameters[i].name, static_cast<int>(i));
    for (size_t i = 0; i < states.size(); ++i) stateIndex_.emplace(states[i].name, static_cast<int>(i));
    byState_.assign(states.size(), {});
    for (size_t s = 0; s < states.size(); ++s)
        for (size_t t = 0; t < transitions.size(); ++t)
            if (transitions[t].from < 0 || transitions[t].from == static_cast<int>(s))
                byState_[s].push_back(static_cast<int>(t));
}

namespace {

class ControllerParser {
  public:
    ControllerParser(Engine& engine, LoadContext& ctx) : engine_(engine), ctx_(ctx) {}

    std::shared_ptr<AnimatorController> parse(const Json& j) {
        if (!j.is_object()) return fail("", "expected a controller object");
        for (auto& [k, v] : j.items())
            if (k != "name" && k != "parameters" && k != "states" && k != "defaultState" &&
                k != "transitions" && k != "clips")
                return fail("/" + k, "unknown controller setting \"" + k + "\"");
        auto c = std::make_shared<AnimatorController>();
        if (j.contains("name") && !FieldCodec<std::string>::decode(j["name"], c->name, ctx_, "/name"))
            return nullptr;
        if (j.contains("parameters") && !parameters(j["parameters"], *c)) return nullptr;
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
            return fail("/states", "expected a list of at least one state");
        const Json& states = j["states"];
        for (size_t i = 0; i < states.size(); ++i) {
            AnimState s;
            if (!state(states[i], jsonPathJoin("/states", i), j, s)) return nullptr;
            if (std::any_of(c->states.begin(), c->states.end(),
                            [&](const AnimState& o) { return o.name == s.name; }))
                return fail(jsonPathJoin("/states", i) + "/name", "two states are named \"" + s.name + "\"");
            c->states.push_back(std::move(s));
        }
        c->finish();
        if (j.contains("defaultState")) {
            const Json& d = j["defaultState"];
            c->defaultState = d.is_string() ? c->stateIndex(d.get<std::string>()) : -1;
            if (c->defaultState < 0) return fail("/defaultState", "expected the name of a state");
        }
        if (j.contains("transitions")) {
            const Json& ts = j["transitions"];
            if (!ts.is_array()) return fail("/transitions", "expected a list of transitions");
            for (size_t i = 0; i < ts.size(); ++i) {
                AnimTransition t;
                if (!transition(ts[i], jsonPathJoin("/transitions", i), *c, t)) return nullptr;
                c->transitions.push_back(std::move(t));
            }
        }
        c->finish();
        return c;
    }

  private:
    std::nullptr_t fail(const std::string& path, const std::string& message) {
        ctx_.fail(path, message);
        return nullptr;
    }

    bool parameters(const Json& j, AnimatorController& c) {
        if (!j.is_array()) return ctx_.fail("/parameters", "expected a list of parameters");
        for (size_t i = 0; i < j.size(); ++i) {
            const auto p = jsonPathJoin("/parameters", i);
            const Json& e = j[i];
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("type"))
                return ctx_.fail(p, "expected {\"name\": ..., \"type\": ...}");
            AnimParameter a;
            a.name = e["name"].get<std::string>();
            const Json& type = e["type"];
            if (type == "trigger")
                a.type = ParamType::Trigger;
            else if (type == "int")
                a.type = ParamType::Int;
            else if (type == "bool")
                a.type = ParamType::Bool;
            else if (type == "float")
                a.type = ParamType::Float;
            else
                return ctx_.fail(p + "/type", "expected \"trigger\", \"int\", \"bool\" or \"float\"");
            if (e.contains("default")) {
                const Json& d = e["default"];
                if (a.type == ParamType::Bool && d.is_boolean())
                    a.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                else if (a.type == ParamType::Int && d.is_number_integer())
                    a.defaultValue = d.get<float>();
                else if (a.type == ParamType::Float && d.is_number())
                    a.defaultValue = d.get<float>();
                else
                    return ctx_.fail(p + "/default", "the default does not fit the parameter's type");
            }
            for (auto& [k, v] : e.items())
                if (k != "name" && k != "type" && k != "default")
                    return ctx_.fail(jsonPathJoin(p, k), "unknown parameter setting \"" + k + "\"");
            if (c.parameterIndex(a.name) >= 0)
                return ctx_.fail(p + "/name", "two parameters are named \"" + a.name + "\"");
            c.parameters.push_back(a);
            c.finish();
        }
        return true;
    }

    bool state(const Json& j, const std::string& path, const Json& root, AnimState& s) {
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
            return ctx_.fail(path, "expected a state with a name");
        for (auto& [k, v] : j.items())
            if (k != "name" && k != "clip" && k != "speed" && k != "behaviours")
                return ctx_.fail(jsonPathJoin(path, k), "unknown state setting \"" + k + "\"");
        s.name = j["name"].get<std::string>();
        if (j.contains("speed") && !FieldCodec<float>::decode(j["speed"], s.speed, ctx_, path + "/speed"))
            return false;
        if (!j.contains("clip") || !j["clip"].is_string())
            return ctx_.fail(path + "/clip", "expected the clip's name");
        const std::string clip = j["clip"].get<std::string>();
        if (clip.size() > 5 && clip.ends_with(".json")) {
            std::string error;
            auto c = engine_.assets().load<AnimationClip>(Json{{"animclip", clip}}, error);
            if (!c) return ctx_.fail(path + "/clip", "cannot load " + clip + ": " + error);
            s.clip = std::move(c);
        } else {
            if (!root.contains("clips") || !root["clips"].is_object() || !root["clips"].contains(clip))
                return ctx_.fail(path + "/clip", "no clip named \"" + clip + "\" in \"clips\"");
            auto it = clips_.find(clip);
            if (it == clips_.end()) {
                auto c = parseClipInContext(engine_, ctx_, root["clips"][clip], "/clips/" + clip);
                if (!c) return false;
                if (c->name.empty()) c->name = clip;
                it = clips_.emplace(clip, std::move(c)).first;
            }
            s.clip = it->second;
        }
        if (j.contains("behaviours")) {
            const Json& bs = j["behaviours"];
            if (!bs.is_array()) return ctx_.fail(path + "/behaviours", "expected a list of behaviours");
            for (size_t i = 0; i < bs.size(); ++i) {
                const auto bp = jsonPathJoin(path + "/behaviours", i);
                const Json& b = bs[i];
                if (!b.is_object() || !b.contains("kind") || !b["kind"].is_string())
                    return ctx_.fail(bp, "expected {\"kind\": ...}");
                const StateBehaviourKind* kind = findStateBehaviourKind(b["kind"].get<std::string>());
                if (!kind)
                    return ctx_.fail(bp + "/kind",
                                     "unknown state behaviour \"" + b["kind"].get<std::string>() + "\"");
                std::unique_ptr<StateBehaviour> made = kind->make();
                Json fields = b;
                fields.erase("kind");
                if (!codec_detail::decodeRecord(kind->type, made.get(), fields, ctx_, bp)) return false;
                s.behaviours.push_back(std::move(made));
            }
        }
        return true;
    }

    bool transition(const Json& j, const std::string& path, const AnimatorController& c, AnimTransition& t) {
        if (!j.is_object()) return ctx_.fail(path, "expected a transition object");
        for (auto& [k, v] : j.items())
            if (k != "from" && k != "to" && k != "when" && k != "exitTime" && k != "reenter")
                return ctx_.fail(jsonPathJoin(path, k), "unknown transition setting \"" + k + "\"");
        auto stateRef = [&](const char* key, int& out, bool allowAny) {
            if (!j.contains(key) || !j[key].is_string())
                return ctx_.fail(path + "/" + key, "expected a state name");
            const auto name = j[key].get<std::string>();
            out = allowAny && name == "*" ? -1 : c.stateIndex(name);
            if (out < 0 && !(allowAny && name == "*"))
                return ctx_.fail(path + "/" + key, "no state named \"" + name + "\"");
            return true;
        };
        if (!stateRef("from", t.from, true) || !stateRef("to", t.to, false)) return false;
        if (j.contains("exitTime")) {
            if (!j["exitTime"].is_number() || j["exitTime"].get<float>() < 0)
                return ctx_.fail(path + "/exitTime", "expected a fraction of 0 or more");
            t.exitTime = j["exitTime"].get<float>();
        }
        if (j.contains("reenter") &&
            !FieldCodec<bool>::decode(j["reenter"], t.reenter, ctx_, path + "/reenter"))
            return false;
        if (j.contains("when")) {
            const Json& w = j["when"];
            if (!w.is_array()) return ctx_.fail(path + "/when", "expected a list of conditions");
            for (size_t i = 0; i < w.size(); ++i) {
                AnimCondition cond;
                if (!condition(w[i], jsonPathJoin(path + "/when", i), c, cond)) return false;
                t.conditions.push_back(cond);
            }
        }
        return true;
    }

    bool condition(const Json& j, const std::string& path, const AnimatorController& c, AnimCondition& out) {
        if (!j.is_object() || !j.contains("param") || !j["param"].is_string())
            return ctx_.fail(path, "expected {\"param\": ...}");
        const auto name = j["param"].get<std::string>();
        out.param = c.parameterIndex(name);
        if (out.param < 0) return ctx_.fail(path + "/param", "no parameter named \"" + name + "\"");
        const ParamType type = c.parameters[static_cast<size_t>(out.param)].type;
        if (j.size() == 1) {
            if (type != ParamType::Trigger)
                return ctx_.fail(path, "\"" + name + "\" is not a trigger; say what to compare");
            out.op = AnimCondition::Op::TriggerSet;
            return true;
        }
        if (j.size() != 2) return ctx_.fail(path, "expected one comparison");
        for (auto& [k, v] : j.items()) {
            if (k == "param") continue;
            if (k == "is") {
                if (type != ParamType::Bool || !v.is_boolean())
                    return ctx_.fail(path + "/is", "\"is\" compares a bool with true or false");
                out.op = v.get<bool>() ? AnimCondition::Op::IsTrue : AnimCondition::Op::IsFalse;
                return true;
            }
            if (type != ParamType::Int && type != ParamType::Float)
                return ctx_.fail(jsonPathJoin(path, k), "\"" + name + "\" is not a number");
            if (!v.is_number()) return ctx_.fail(jsonPathJoin(path, k), "expected a number");
            out.value = v.get<float>();
            if (k == "equals")
                out.op = AnimCondition::Op::Equals;
            else if (k == "notEquals")
                out.op = AnimCondition::Op::NotEquals;
            else if (k == "greater")
                out.op = AnimCondition::Op::Greater;
            else if (k == "less")
                out.op = AnimCondition::Op::Less;
            else
                return ctx_.fail(jsonPathJoin(path, k), "unknown comparison \"" + k + "\"");
        }
        return true;
    }

    Engine& engine_;
    LoadContext& ctx_;
    std::unordered_map<std::string, std::shared_ptr<AnimationClip>> clips_;
};

// Reads the JSON file that `ref[key]` names and parses it.
template <class Parse>
auto loadFile(Engine& e, const Json& ref, const char* key, Parse parse, std::string& error)
    -> decltype(parse(e, ref, std::string(), error)) {
    const std::string path = ref.value(key, std::string());
    auto text = e.resources().readText(path);
    if (!text) {
        error = "no such resource";
        return nullptr;
    }
    auto doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        error = path + ": not valid JSON";
        return nullptr;
    }
    return parse(e, doc, path, error);
}

}  // namespace

std::shared_ptr<AnimatorController> parseAnimatorController(Engine& engine, const Json& j,
                                                            const std::string& where, std::string& error) {
    LoadContext ctx(engine, where);
    auto c = ControllerParser(engine, ctx).parse(j);
    if (!c) error = ctx.error();
    if (c && c->name.empty()) c->name = where;
    return c;
}

std::shared_ptr<AnimatorController> AssetKind<AnimatorController>::load(Engine& engine, const Json& ref,
                                                                        std::string& error) {
    return loadFile(engine, ref, "controller", parseAnimatorController, error);
}

std::shared_ptr<AnimationClip> AssetKind<AnimationClip>::load(Engine& engine, const Json& ref,
                                                              std::string& error) {
    return loadFile(engine, ref, "animclip", parseAnimationClip, error);
}

}  // namespace tamago
