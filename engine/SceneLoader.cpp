// Scene file format:
//   {"frameRate": 60, "objects": [<object>, ...]}
//   <object> = {"name": "GameMain", "active": true, "survives": false, "position": [x, y, z],
//               "scale": [x, y, z], "rotation": deg, "rect": {"anchorMin": [..], ...},
//               "components": [{"kind": "KindName", "enabled": true, "<field>": <value>, ...}],
//               "children": [<object>, ...]}
//             | {"prefab": "ManagerObject", <the same overrides of name, active and transform>}
// A prefab file holds one <object>.
#include "engine/SceneLoader.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Registry.h"

namespace tamago {

namespace {

// Builds detached object trees from scene or prefab JSON and reports the outcome as a LoadedScene.
// parse reads the text, a Builder walks the JSON recursively, and the LoadContext carries the
// error state and the work put off until all roots exist. A prefab use loads another file through
// a nested Builder with its own context, then takes overrides from the using object. Deferred work
// must run after the whole tree is built, and the roots are handed out only if that succeeds too.
constexpr int kMaxPrefabDepth = 16;

// One Builder serves one file. Its methods record an error in ctx_ and return null or false, and
// each caller stops at once, so an error unwinds the whole recursion and the unique_ptrs free what
// was built so far.
class Builder {
  public:
    Builder(Engine& engine, LoadContext& ctx) : engine_(engine), ctx_(ctx) {}

    // `depth` counts prefabs inside prefabs, not the nesting of children.
    std::unique_ptr<SceneObject> object(const Json& j, const std::string& path, int depth = 0) {
        if (!j.is_object()) return fail(path, "expected an object description");
        std::unique_ptr<SceneObject> obj;
        if (j.contains("prefab")) {
            // The prefab is built completely first; the loop below then writes the overrides over
            // its values. With {"prefab": "Pan", "active": false} the object keeps the name and
            // transform from the prefab file and only its active flag changes.
            obj = prefab(j, path, depth);
            if (!obj) return nullptr;
        } else {
            if (!j.contains("name") || !j["name"].is_string())
                return fail(jsonPathJoin(path, "name"), "expected the object's name");
            obj = std::make_unique<SceneObject>(j["name"].get<std::string>());
        }
        for (auto& [key, v] : j.items()) {
            const auto p = jsonPathJoin(path, key);
            if (key == "name" || key == "prefab") {
                if (!v.is_string()) return fail(p, "expected a string");
                // A plain object already has this name from its constructor; the call matters for
                // a prefab, whose own name is replaced here.
                if (key == "name") obj->setName(v.get<std::string>());
            } else if (key == "active" || key == "survives") {
                bool on = true;
                if (!FieldCodec<bool>::decode(v, on, ctx_, p)) return nullptr;
                if (key == "active")
                    obj->setActive(on);
                else
                    obj->setSurvivesSceneLoad(on);
            } else if (key == "position") {
                // Starts from the object's current position, which for a prefab use is the one its
                // file gave.
                Vec3 pos = obj->localPosition();
                if (!FieldCodec<Vec3>::decode(v, pos, ctx_, p)) return nullptr;
                obj->setLocalPosition(pos);
            } else if (key == "scale") {
                Vec3 scale = obj->localScale();
                float f = 0;
                // A single number scales all three axes alike: 2 gives {2, 2, 2}. Anything else
                // must decode as a vector.
                if (v.is_number()) {
                    if (!codec_detail::decodeFloat(v, f, ctx_, p)) return nullptr;
                    scale = {f, f, f};
                } else if (!FieldCodec<Vec3>::decode(v, scale, ctx_, p))
                    return nullptr;
                obj->setLocalScale(scale);
            } else if (key == "rotation") {
                float deg = 0;
                if (!FieldCodec<float>::decode(v, deg, ctx_, p)) return nullptr;
                obj->setRotation(deg);
            } else if (key == "rect") {
                // rect() adds a rect transform when there is none, so even an empty "rect": {}
                // turns this into a UI object with the default layout. On a prefab that already
                // has one, just the named keys change.
                if (!rect(v, obj->rect(), p)) return nullptr;
            } else if (key == "components" && !j.contains("prefab")) {
                if (!v.is_array()) return fail(p, "expected a list of components");
                for (size_t i = 0; i < v.size(); ++i)
                    if (!component(v[i], *obj, jsonPathJoin(p, i))) return nullptr;
            } else if (key == "children" && !j.contains("prefab")) {
                if (!v.is_array()) return fail(p, "expected a list of objects");
                for (size_t i = 0; i < v.size(); ++i) {
                    // Children get the same depth, so a deep tree inside one file does not use up
                    // the prefab limit.
                    auto ch = object(v[i], jsonPathJoin(p, i), depth);
                    if (!ch) return nullptr;
                    obj->adoptChild(std::move(ch));
                }
            } else {
                // "components" and "children" beside "prefab" also end here, because their
                // branches exclude prefab uses: a use can override the name, flags and transform
                // but not the contents.
                return fail(p, "unknown key \"" + key + "\"");
            }
        }
        return obj;
    }

  private:
    // Returns a null pointer so that a caller can record the error and leave in one statement.
    std::unique_ptr<SceneObject> fail(const std::string& path, const std::string& msg) {
        ctx_.fail(path, msg);
        return nullptr;
    }

    std::unique_ptr<SceneObject> prefab(const Json& j, const std::string& path, int depth) {
        const auto p = jsonPathJoin(path, "prefab");
        if (!j["prefab"].is_string()) return fail(p, "expected a prefab name");
        // Stops a prefab that contains itself, directly or through others. A use in the outermost
        // file has depth 0 and each prefab file adds 1, so uses at depths 0 to 15 load and one at
        // depth 16 is refused.
        if (depth >= kMaxPrefabDepth) return fail(p, "prefabs nest too deeply");
        const auto name = j["prefab"].get<std::string>();
        const auto file = SceneLoader::prefabFile(name);
        auto text = engine_.resources().readText(file);
        if (!text) return fail(p, "no prefab \"" + name + "\" (" + file + ")");
        // With exceptions switched off, malformed text comes back as a discarded value that has to
        // be tested before use.
        Json doc = Json::parse(*text, nullptr, false);
        if (doc.is_discarded()) return fail(p, "prefab " + file + " is not valid JSON");
        // Errors inside the prefab name the prefab's file.
        LoadContext inner(engine_, file);
        Builder b(engine_, inner);
        auto obj = b.object(doc, "", depth + 1);
        // The inner message, which carries the prefab's file, becomes the text of an error at the
        // place of use in the outer file.
        if (!obj) return fail(p, inner.error());
        // The prefab's references resolve with the scene's, so they may point at scene objects too.
        inner.newRoots.push_back(obj.get());
        // Kept under the path of the use, so that a reference that fails later can still be
        // reported there. The raw pointer in newRoots stays valid while ownership of the object
        // moves up the tree, since the object itself does not move.
        prefabContexts_.emplace_back(p, std::move(inner));
        return obj;
    }

    // Writes straight into `r`, so keys before a bad one have already been applied when this
    // fails; the caller then drops the whole object.
    bool rect(const Json& v, RectTransform& r, const std::string& path) {
        if (!v.is_object()) return ctx_.fail(path, "expected a rect transform");
        for (auto& [key, x] : v.items()) {
            const auto p = jsonPathJoin(path, key);
            // Picks the member that the key names; null marks an unknown key.
            Vec2* target = key == "anchorMin"          ? &r.anchorMin
                           : key == "anchorMax"        ? &r.anchorMax
                           : key == "anchoredPosition" ? &r.anchoredPosition
                           : key == "sizeDelta"        ? &r.sizeDelta
                           : key == "pivot"            ? &r.pivot
                                                       : nullptr;
            if (!target) return ctx_.fail(p, "unknown key \"" + key + "\"");
            if (!FieldCodec<Vec2>::decode(x, *target, ctx_, p)) return false;
        }
        return true;
    }

    bool component(const Json& j, SceneObject& obj, const std::string& path) {
        if (!j.is_object()) return ctx_.fail(path, "expected a component description");
        if (!j.contains("kind") || !j["kind"].is_string())
            return ctx_.fail(jsonPathJoin(path, "kind"), "expected the component's kind");
        const auto kindName = j["kind"].get<std::string>();
        const ComponentKind* kind = engine_.registry().find(kindName);
        if (!kind) return ctx_.fail(jsonPathJoin(path, "kind"), "unknown kind \"" + kindName + "\"");
        // A kind can be registered without a factory: it is then known by name but refused here.
        if (!kind->make)
            return ctx_.fail(jsonPathJoin(path, "kind"), kindName + " cannot be made from scene data");
        // The component stays in this local pointer until every key has loaded, so a failure frees
        // it and the object never holds a half-filled one.
        auto c = kind->make();
        c->bindKind(kind);
        for (auto& [key, v] : j.items()) {
            const auto p = jsonPathJoin(path, key);
            // "kind" and "enabled" are taken before the field lookup, so a component field with
            // either name could not be set from a scene file.
            if (key == "kind") continue;
            if (key == "enabled") {
                bool on = true;
                if (!FieldCodec<bool>::decode(v, on, ctx_, p)) return false;
                c->setEnabled(on);
                continue;
            }
            const FieldInfo* f = kind->field(key);
            if (!f) return ctx_.fail(p, kindName + " has no field \"" + key + "\"");
            if (!f->load(c.get(), v, ctx_, p)) return false;
        }
        // The object is still detached here, so addComponent stores the component without
        // notifying an engine.
        obj.addComponent(std::move(c));
        return true;
    }

  public:
    // Public because parse runs the deferred work of these contexts once the scene's roots are
    // known.
    std::vector<std::pair<std::string, LoadContext>> prefabContexts_;  // JSON path of the use, context

  private:
    Engine& engine_;
    LoadContext& ctx_;
};

// Works in three stages: JSON syntax, object tree, deferred work. The tree is held in a local list
// until the end, so a result with an error has no roots.
LoadedScene parse(Engine& engine, const std::string& file, const std::string& text, bool isPrefab) {
    LoadedScene out;
    Json doc;
    // Here the parser may throw, since its exception text goes into the message.
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        out.error = file + ": malformed JSON: " + e.what();
        return out;
    } catch (const Json::exception& e) {  // a number too large for a double, among others
        out.error = file + ": malformed JSON: " + e.what();
        return out;
    }
    LoadContext ctx(engine, file);
    Builder b(engine, ctx);
    std::vector<std::unique_ptr<SceneObject>> roots;
    if (isPrefab) {
        auto obj = b.object(doc, "");
        if (obj) roots.push_back(std::move(obj));
    } else if (!doc.is_object()) {
        ctx.fail("", "expected a scene object {\"objects\": [...]}");
    } else {
        for (auto& [key, v] : doc.items()) {
            if (key == "objects") {
                if (!v.is_array()) {
                    ctx.fail("/objects", "expected a list of objects");
                    break;
                }
                // The failed() test ends the loop at the first bad object, so later ones are not
                // built.
                for (size_t i = 0; i < v.size() && !ctx.failed(); ++i)
                    if (auto obj = b.object(v[i], jsonPathJoin(std::string("/objects"), i)))
                        roots.push_back(std::move(obj));
            } else if (key == "frameRate") {
                if (!v.is_number_integer() || v.get<int>() <= 0)
                    ctx.fail("/frameRate", "expected a positive integer");
                else
                    out.frameRate = v.get<int>();
            } else {
                ctx.fail("/" + key, "unknown key \"" + key + "\"");
            }
            if (ctx.failed()) break;
        }
    }
    if (!ctx.failed()) {
        // Done only after the tree is complete, so the list names every root whichever order the
        // file has them in.
        for (auto& r : roots) ctx.newRoots.push_back(r.get());
        for (auto& [usePath, pc] : b.prefabContexts_) {
            // A prefab's list begins with its own root and continues with the scene's: one prefab
            // use in a scene of two roots gives three entries. A prefab that is itself a scene
            // root appears twice.
            pc.newRoots.insert(pc.newRoots.end(), ctx.newRoots.begin(), ctx.newRoots.end());
            if (!pc.runDeferred()) {
                ctx.fail(usePath, pc.error());
                break;
            }
        }
    }
    // The scene's own deferred work comes last and is skipped when a prefab's has failed.
    if (!ctx.failed()) ctx.runDeferred();
    if (ctx.failed()) {
        out.error = ctx.error();
        return out;
    }
    out.roots = std::move(roots);
    return out;
}

}  // namespace

std::string SceneLoader::sceneFile(const std::string& name) {
    return "scenes/" + name + ".json";
}

std::string SceneLoader::prefabFile(const std::string& name) {
    return "prefabs/" + name + ".json";
}

LoadedScene SceneLoader::parseScene(Engine& engine, const std::string& file, const std::string& text) {
    return parse(engine, file, text, false);
}

LoadedScene SceneLoader::loadScene(Engine& engine, const std::string& name) {
    const auto file = sceneFile(name);
    auto text = engine.resources().readText(file);
    // Empty roots, no frame rate, and the message in `error`, by which callers tell this from an
    // empty scene.
    if (!text) return {{}, 0, file + ": no such scene"};
    return parse(engine, file, *text, false);
}

LoadedScene SceneLoader::loadPrefab(Engine& engine, const std::string& name) {
    const auto file = prefabFile(name);
    auto text = engine.resources().readText(file);
    if (!text) return {{}, 0, file + ": no such prefab"};
    return parse(engine, file, *text, true);
}

}  // namespace tamago
