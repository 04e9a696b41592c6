// How scene JSON becomes field values: one codec per field type, plus the load context that reports
// errors with their JSON path and resolves references once every object of the file exists.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/internal/Assets.h"

namespace tamago {

// Converts JSON into typed fields by choosing a FieldCodec specialisation at compile time. Each
// codec has a decode, which checks the JSON and reports a mismatch through the LoadContext with
// the path to the value, and a remap, which redirects object references through an ObjectMap when
// objects are instantiated. Lists recurse into their element's codec, and a type without a
// specialisation is handled as a registered record. Work that depends on other objects is queued
// on the context and run after decoding, so fields must stay at their address until then.
class Engine;
class SceneObject;
class Registry;
struct OpCall;
using Json = nlohmann::json;
using ObjectMap = std::function<SceneObject*(SceneObject*)>;

// Passed by reference through every decode of a file, so nested codecs share one error and one
// queue of deferred work.
class LoadContext {
  public:
    LoadContext(Engine& engine, std::string file) : engine(engine), file(std::move(file)) {}

    Engine& engine;
    const std::string file;

    // Records the first failure ("<file>: <path>: <message>") and answers false.
    bool fail(const std::string& path, const std::string& message);
    // The error text doubles as the flag, so there is no separate state to keep in step.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Work that needs every object of the file (references); run by the loader in order.
    void defer(std::function<bool(LoadContext&)> fn) { deferred_.push_back(std::move(fn)); }
    bool runDeferred();

    // An object by absolute path: among the file's new objects first, then among the loaded ones.
    SceneObject* findObject(std::string_view path) const;
    std::vector<SceneObject*> newRoots;

  private:
    std::string error_;
    // Each entry receives the context again, so late work can still report a failure through it.
    std::vector<std::function<bool(LoadContext&)>> deferred_;
};

// Extends a path by one step: "/player" and "speed" give "/player/speed".
inline std::string jsonPathJoin(const std::string& path, std::string_view key) {
    return path + "/" + std::string(key);
}
// The same for a list element, counted from zero: "/points" and 2 give "/points/2".
inline std::string jsonPathJoin(const std::string& path, size_t index) {
    return path + "/" + std::to_string(index);
}

const char* jsonTypeName(const Json& j);

// Shared implementations, defined in FieldCodec.cpp.
namespace codec_detail {
bool decodeVec(const Json& j, float* out, size_t minN, size_t maxN, LoadContext& ctx,
               const std::string& path);
bool decodeColor(const Json& j, Color& out, LoadContext& ctx, const std::string& path);
bool decodeObjectRef(const Json& j, Ref<SceneObject>& out, LoadContext& ctx, const std::string& path);
// Resolves {"component": path, "kind": name}; `accept` checks the C++ type.
bool decodeComponentRef(const Json& j, std::function<bool(Component*)> accept,
                        std::function<void(Component*)> set, LoadContext& ctx, const std::string& path);
bool decodeOpCall(const Json& j, OpCall& out, LoadContext& ctx, const std::string& path);
// `type` must be the typeid of the object behind `out`, as the void pointer itself carries no
// type. The same holds for remapRecord.
bool decodeRecord(std::type_index type, void* out, const Json& j, LoadContext& ctx, const std::string& path);
void remapRecord(std::type_index type, void* obj, const ObjectMap& map);
// The registry whose record types are remapped while an instantiate runs.
void setRemapRegistry(const Registry* registry);
void remapObjectRef(Ref<SceneObject>& ref, const ObjectMap& map);
Component* remapComponent(Component* c, const ObjectMap& map);
void remapOpCall(OpCall& call, const ObjectMap& map);
// Codecs return its answer directly as the result of their own decode.
bool typeError(LoadContext& ctx, const std::string& path, const char* expected, const Json& j);
// A JSON number as a float; one beyond a float's range fails with the number named.
bool decodeFloat(const Json& j, float& out, LoadContext& ctx, const std::string& path);
}  // namespace codec_detail

// Primary template: a registered record type (a JSON object whose keys are its fields).
template <class T>
struct FieldCodec {
    static bool decode(const Json& j, T& out, LoadContext& ctx, const std::string& path) {
        if constexpr (requires { AssetKind<T>::key; }) {
            // The condition depends on T, so it is judged only when this branch is instantiated.
            // It turns an asset held by value into a readable build error instead of a record
            // lookup.
            static_assert(sizeof(T) == 0, "hold assets through std::shared_ptr");
        }
        return codec_detail::decodeRecord(typeid(T), &out, j, ctx, path);
    }
    static void remap(T& v, const ObjectMap& map) { codec_detail::remapRecord(typeid(T), &v, map); }
};

template <>
struct FieldCodec<bool> {
    static bool decode(const Json& j, bool& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_boolean()) return codec_detail::typeError(ctx, path, "a boolean", j);
        out = j.get<bool>();
        return true;
    }
    // Plain values refer to no objects, so there is nothing to redirect. The empty function lets
    // generic callers, such as the list codec, remap any element type alike.
    static void remap(bool&, const ObjectMap&) {}
};

template <>
struct FieldCodec<int> {
    static bool decode(const Json& j, int& out, LoadContext& ctx, const std::string& path) {
        // A number written with a fraction is refused even when it is whole: 3 passes, 3.0 does
        // not.
        if (!j.is_number_integer()) return codec_detail::typeError(ctx, path, "an integer", j);
        out = j.get<int>();
        return true;
    }
    static void remap(int&, const ObjectMap&) {}
};

// Covers float and double alike. Both go through a float, so a double field also has float range
// and precision: 0.1 arrives as about 0.1000000015.
template <class F>
requires std::is_floating_point_v<F>
struct FieldCodec<F> {
    static bool decode(const Json& j, F& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_number()) return codec_detail::typeError(ctx, path, "a number", j);
        float f = 0;
        // Decoding into a local leaves `out` as it was when the number does not fit.
        if (!codec_detail::decodeFloat(j, f, ctx, path)) return false;
        out = static_cast<F>(f);
        return true;
    }
    static void remap(F&, const ObjectMap&) {}
};

template <>
struct FieldCodec<std::string> {
    static bool decode(const Json& j, std::string& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_string()) return codec_detail::typeError(ctx, path, "a string", j);
        out = j.get<std::string>();
        return true;
    }
    static void remap(std::string&, const ObjectMap&) {}
};

template <>
struct FieldCodec<Vec2> {
    static bool decode(const Json& j, Vec2& out, LoadContext& ctx, const std::string& path) {
        float v[2] = {out.x, out.y};
        if (!codec_detail::decodeVec(j, v, 2, 2, ctx, path)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static void remap(Vec2&, const ObjectMap&) {}
};

template <>
struct FieldCodec<Vec3> {
    static bool decode(const Json& j, Vec3& out, LoadContext& ctx, const std::string& path) {
        // Two numbers are enough for this type, so the buffer starts from the current value: a z
        // that decodeVec does not write keeps what the field held.
        float v[3] = {out.x, out.y, out.z};
        if (!codec_detail::decodeVec(j, v, 2, 3, ctx, path)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static void remap(Vec3&, const ObjectMap&) {}
};

template <>
struct FieldCodec<RectF> {
    static bool decode(const Json& j, RectF& out, LoadContext& ctx, const std::string& path) {
        // All four numbers are required, so no earlier value needs to be carried over.
        float v[4] = {};
        if (!codec_detail::decodeVec(j, v, 4, 4, ctx, path)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static void remap(RectF&, const ObjectMap&) {}
};

template <>
struct FieldCodec<Color> {
    static bool decode(const Json& j, Color& out, LoadContext& ctx, const std::string& path) {
        return codec_detail::decodeColor(j, out, ctx, path);
    }
    static void remap(Color&, const ObjectMap&) {}
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool decode(const Json& j, std::vector<T>& out, LoadContext& ctx, const std::string& path) {
        if (!j.is_array()) return codec_detail::typeError(ctx, path, "a list", j);
        // Sized up front so that elements do not move while they are decoded; a codec may hand out
        // a reference to its element for a later setter.
        std::vector<T> items(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<T>::decode(j[i], items[i], ctx, jsonPathJoin(path, i))) return false;
        // Replaces the old list only after every element decoded. Moving the vector passes on its
        // storage, so references to the elements stay valid.
        out = std::move(items);
        return true;
    }
    static void remap(std::vector<T>& v, const ObjectMap& map) {
        for (auto& x : v) FieldCodec<T>::remap(x, map);
    }
};

// {"object": "Path/To/Object"} or null.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static bool decode(const Json& j, Ref<SceneObject>& out, LoadContext& ctx, const std::string& path) {
        return codec_detail::decodeObjectRef(j, out, ctx, path);
    }
    static void remap(Ref<SceneObject>& r, const ObjectMap& map) { codec_detail::remapObjectRef(r, map); }
};

// {"component": "Path/To/Object", "kind": "KindName"} or null.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    // The component is found by base pointer, so one lambda tests that it really is a T and the
    // other stores it. The setter holds `out` by reference, so the field must outlive any deferred
    // resolution.
    static bool decode(const Json& j, Ref<T>& out, LoadContext& ctx, const std::string& path) {
        return codec_detail::decodeComponentRef(
            j, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
            [&out](Component* c) { out = Ref<T>(dynamic_cast<T*>(c)); }, ctx, path);
    }
    static void remap(Ref<T>& r, const ObjectMap& map) {
        // An empty reference is left alone. The mapped component comes back as a base pointer and
        // has to be cast to T again.
        if (auto* c = r.get()) r = Ref<T>(dynamic_cast<T*>(codec_detail::remapComponent(c, map)));
    }
};

// {"sprite": "art/x.png"}, {"controller": "anim/x.json"}, {"clip": "audio/x.wav"} or null. A kind with
// a stand-in (`AssetKind<T>::standIn`, sounds) takes it when its file cannot be loaded, and the scene
// loads; any other kind's fault fails the scene.
template <class T>
requires requires {
    AssetKind<T>::key;
}
struct FieldCodec<std::shared_ptr<T>> {
    static bool decode(const Json& j, std::shared_ptr<T>& out, LoadContext& ctx, const std::string& path);
    // Assets are shared rather than owned by an object, so an instantiated copy keeps pointing at
    // the same one.
    static void remap(std::shared_ptr<T>&, const ObjectMap&) {}
};

// Only references to OpCall pass through here, so the forward declaration is enough for this
// codec.
template <>
struct FieldCodec<OpCall> {
    static bool decode(const Json& j, OpCall& out, LoadContext& ctx, const std::string& path) {
        return codec_detail::decodeOpCall(j, out, ctx, path);
    }
    static void remap(OpCall& c, const ObjectMap& map) { codec_detail::remapOpCall(c, map); }
};

Assets& loadContextAssets(LoadContext& ctx);

template <class T>
requires requires {
    AssetKind<T>::key;
}
bool FieldCodec<std::shared_ptr<T>>::decode(const Json& j, std::shared_ptr<T>& out, LoadContext& ctx,
                                            const std::string& path) {
    // An explicit null clears the field, dropping any default asset, and counts as success.
    if (j.is_null()) {
        out.reset();
        return true;
    }
    const char* key = AssetKind<T>::key;
    // The order of the tests matters: the key is looked up only in an object, and read only once
    // it is known to exist.
    if (!j.is_object() || !j.contains(key) || !j[key].is_string())
        return ctx.fail(path, std::string("expected {\"") + key + "\": \"<path>\"}, found " + j.dump());
    std::string error;
    // The whole object is passed, not just the path, so a loader can read further keys beside it,
    // such as a sprite's pivot.
    auto asset = loadContextAssets(ctx).template load<T>(j, error);
    if (!asset) {
        // Decided at compile time: a kind without standIn compiles only the failing branch. The
        // load error is handed on to standIn, and decoding then succeeds with whatever it returns.
        if constexpr (requires { AssetKind<T>::standIn(ctx.engine, j, error); }) {
            out = AssetKind<T>::standIn(ctx.engine, j, error);
            return true;
        } else {
            // The loader's reason is added only if it gave one: "cannot load art/egg.png" or
            // "cannot load art/egg.png: <reason>".
            return ctx.fail(path,
                            "cannot load " + j[key].get<std::string>() + (error.empty() ? "" : ": " + error));
        }
    }
    out = std::move(asset);
    return true;
}

}  // namespace tamago
