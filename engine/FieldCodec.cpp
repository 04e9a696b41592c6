// Codecs for the field types that need more than a line, and the load context.
#include "engine/internal/FieldCodec.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Engine.h"
#include "engine/KindInfo.h"

namespace tamago {

// Keeps only the first error, since later ones tend to follow from it. The answer is always false,
// so a decoder can report and give up in one statement: `return ctx.fail(...)`. An empty path
// means the document's root and prints as "/", as in "a.json: /: expected an object, found a
// list".
bool LoadContext::fail(const std::string& path, const std::string& message) {
    if (error_.empty()) error_ = file + ": " + (path.empty() ? "/" : path) + ": " + message;
    return false;
}

// Runs the work that decoders put off until the objects they name can be looked up. Stops at the
// first item that fails. The final failed() also catches an error recorded earlier by a decoder,
// so true means the whole load has been clean so far.
bool LoadContext::runDeferred() {
    // Deferred work may defer more (a reference inside a resolved reference); run until none is left.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        // Moved out before the call: the running function may defer more work, and growing the
        // list could relocate the element it would otherwise be running from.
        auto fn = std::move(deferred_[i]);
        if (!fn(*this)) return false;
    }
    deferred_.clear();
    return !failed();
}

// Roots being loaded win over those already in the engine, so a reference inside new content
// reaches its own object even when a live one has the same name. For "A/B/C" the head is "A" and
// the root is asked for "B/C". The first new root named "A" decides: if it has no such child, the
// engine is not searched.
SceneObject* LoadContext::findObject(std::string_view path) const {
    const auto slash = path.find('/');
    const auto head = path.substr(0, slash);
    for (auto* root : newRoots)
        if (root->name() == head)
            return slash == std::string_view::npos ? root : root->find(path.substr(slash + 1));
    return engine.find(path);
}

Assets& loadContextAssets(LoadContext& ctx) {
    return ctx.engine.assets();
}

const char* jsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

namespace codec_detail {

namespace {
const Registry* gRemapRegistry = nullptr;
}

// Sets a process-wide pointer that is borrowed, not owned: the registry must outlive its use here.
// While it is null, remapRecord leaves records untouched.
void setRemapRegistry(const Registry* registry) {
    gRemapRegistry = registry;
}

bool typeError(LoadContext& ctx, const std::string& path, const char* expected, const Json& j) {
    return ctx.fail(path, std::string("expected ") + expected + ", found " + jsonTypeName(j));
}

// Precondition: `j` is a number, as get<double>() throws on other types. The callers test that
// first.
bool decodeFloat(const Json& j, float& out, LoadContext& ctx, const std::string& path) {
    const double d = j.get<double>();
    // Written as a negated <= so that NaN fails along with infinity and values such as 1e39, which
    // a float cannot hold.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        return ctx.fail(path, "the number " + j.dump() + " is too large");
    out = static_cast<float>(d);
    return true;
}

// Reads a list of minN to maxN numbers, or an object keyed by x, y, z and w. `out` must hold maxN
// floats, and maxN can be at most 4, the number of names. Components not given keep the value the
// caller put there; on failure, those read before the bad one are already written.
bool decodeVec(const Json& j, float* out, size_t minN, size_t maxN, LoadContext& ctx,
               const std::string& path) {
    static const char* names[] = {"x", "y", "z", "w"};
    if (j.is_array()) {
        if (j.size() < minN || j.size() > maxN)
            return ctx.fail(path, "expected " + std::to_string(minN) +
                                      (minN == maxN ? "" : " to " + std::to_string(maxN)) +
                                      " numbers, found " + std::to_string(j.size()));
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return typeError(ctx, jsonPathJoin(path, i), "a number", j[i]);
            if (!decodeFloat(j[i], out[i], ctx, jsonPathJoin(path, i))) return false;
        }
        return true;
    }
    if (j.is_object()) {
        // minN does not apply to this form: {"y": 2} sets out[1] alone and leaves the rest.
        for (auto& [k, v] : j.items()) {
            size_t i = 0;
            while (i < maxN && k != names[i]) ++i;
            if (i == maxN) return ctx.fail(jsonPathJoin(path, k), "unknown component of a vector");
            if (!v.is_number()) return typeError(ctx, jsonPathJoin(path, k), "a number", v);
            if (!decodeFloat(v, out[i], ctx, jsonPathJoin(path, k))) return false;
        }
        return true;
    }
    return typeError(ctx, path, "a list of numbers", j);
}

bool decodeColor(const Json& j, Color& out, LoadContext& ctx, const std::string& path) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length is tested too because sscanf ignores whatever follows the last match.
        // "#ff8000" has 7 characters and gives 255, 128, 0 with alpha left at 255, so about (1,
        // 0.5, 0, 1).
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
        if (!ok) return ctx.fail(path, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    // Alpha starts at 1 rather than at its old value, so a list of three numbers gives an opaque
    // colour.
    float v[4] = {out.r, out.g, out.b, 1.0f};
    if (!decodeVec(j, v, 3, 4, ctx, path)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool decodeObjectRef(const Json& j, Ref<SceneObject>& out, LoadContext& ctx, const std::string& path) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string() || j.size() != 1)
        return ctx.fail(path, "expected {\"object\": \"<path>\"}");
    const auto target = j["object"].get<std::string>();
    // `out` is captured by reference: the Ref must stay at the same address until runDeferred()
    // has run. The target and path are copied, since the JSON may be gone by then.
    ctx.defer([&out, target, path](LoadContext& c) {
        auto* o = c.findObject(target);
        if (!o) return c.fail(path, "no object \"" + target + "\"");
        out = o;
        return true;
    });
    return true;
}

// `accept` tells whether a component fits the field and `set` stores it. Null is stored at once;
// otherwise both are copied into deferred work, so whatever they refer to must live until
// runDeferred().
bool decodeComponentRef(const Json& j, std::function<bool(Component*)> accept,
                        std::function<void(Component*)> set, LoadContext& ctx, const std::string& path) {
    if (j.is_null()) {
        set(nullptr);
        return true;
    }
    if (!j.is_object() || !j.contains("component") || !j["component"].is_string())
        return ctx.fail(path, "expected {\"component\": \"<path>\", \"kind\": \"<kind>\"}");
    for (auto& [k, v] : j.items())
        if (k != "component" && k != "kind")
            return ctx.fail(jsonPathJoin(path, k), "unknown key of a component reference");
    // Stays null when no kind is given; then `accept` alone chooses among the object's components.
    const ComponentKind* kind = nullptr;
    if (j.contains("kind")) {
        if (!j["kind"].is_string()) return typeError(ctx, jsonPathJoin(path, "kind"), "a string", j["kind"]);
        kind = ctx.engine.registry().find(j["kind"].get<std::string>());
        if (!kind)
            return ctx.fail(jsonPathJoin(path, "kind"),
                            "unknown kind \"" + j["kind"].get<std::string>() + "\"");
    }
    const auto target = j["component"].get<std::string>();
    ctx.defer([=](LoadContext& c) {
        auto* o = c.findObject(target);
        if (!o) return c.fail(path, "no object \"" + target + "\"");
        // The first match in the object's component order wins, so a second component of the same
        // kind cannot be reached by this reference.
        for (auto& comp : o->components()) {
            if (kind && comp->kind() != kind) continue;
            if (accept(comp.get())) {
                set(comp.get());
                return true;
            }
        }
        return c.fail(path, "object \"" + target + "\" has no component" +
                                (kind ? " of kind " + kind->name : " of this type"));
    });
    return true;
}

// Checks the call against the operation's declared argument type at load time. Kind, operation and
// argument are filled in at once, but the target only when runDeferred() resolves it.
bool decodeOpCall(const Json& j, OpCall& out, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) return typeError(ctx, path, "an operation call", j);
    for (auto& [k, v] : j.items())
        if (k != "target" && k != "kind" && k != "call" && k != "arg")
            return ctx.fail(jsonPathJoin(path, k), "unknown key of an operation call");
    for (const char* key : {"target", "kind", "call"})
        if (!j.contains(key) || !j[key].is_string())
            return ctx.fail(jsonPathJoin(path, key), "expected a string");
    const auto kindName = j["kind"].get<std::string>();
    const auto* kind = ctx.engine.registry().find(kindName);
    if (!kind) return ctx.fail(jsonPathJoin(path, "kind"), "unknown kind \"" + kindName + "\"");
    const auto opName = j["call"].get<std::string>();
    const auto* op = kind->op(opName);
    if (!op) return ctx.fail(jsonPathJoin(path, "call"), kind->name + " has no operation \"" + opName + "\"");
    OpArg arg;
    const Json* a = j.contains("arg") ? &j["arg"] : nullptr;
    const auto argPath = jsonPathJoin(path, "arg");
    switch (op->arg) {
        case ArgType::None:
            if (a) return ctx.fail(argPath, opName + " takes no argument");
            break;
        case ArgType::Int:
            // A number written as 1.0 is parsed as floating point and is refused here, whereas a
            // Float argument also takes 1.
            if (!a || !a->is_number_integer())
                return ctx.fail(argPath, opName + " takes an integer argument");
            arg = a->get<int>();
            break;
        case ArgType::Float:
            if (!a || !a->is_number()) return ctx.fail(argPath, opName + " takes a number argument");
            {
                float f = 0;
                if (!decodeFloat(*a, f, ctx, argPath)) return false;
                arg = f;
            }
            break;
        case ArgType::String:
            if (!a || !a->is_string()) return ctx.fail(argPath, opName + " takes a string argument");
            arg = a->get<std::string>();
            break;
    }
    out.kind = kind;
    out.op = op;
    out.arg = std::move(arg);
    // Wraps the path in the form decodeObjectRef expects, to share its deferred lookup. The
    // temporary may die on return because that function copies the string.
    return decodeObjectRef(Json{{"object", j["target"]}}, out.target, ctx, jsonPathJoin(path, "target"));
}

// `out` must point to an object of exactly `type`, since the field loaders receive it untyped.
// Fields missing from the JSON keep their current values, while an unknown key is an error, which
// catches misspelt names.
bool decodeRecord(std::type_index type, void* out, const Json& j, LoadContext& ctx, const std::string& path) {
    const RecordInfo* info = ctx.engine.registry().findRecord(type);
    if (!info) return ctx.fail(path, std::string("no codec for type ") + type.name());
    if (!j.is_object()) return typeError(ctx, path, "an object", j);
    for (auto& [k, v] : j.items()) {
        const FieldInfo* f = info->field(k);
        if (!f) return ctx.fail(jsonPathJoin(path, k), "unknown field \"" + k + "\"");
        if (!f->load(out, v, ctx, jsonPathJoin(path, k))) return false;
    }
    return true;
}

void remapRecord(std::type_index type, void* obj, const ObjectMap& map) {
    if (!gRemapRegistry) return;
    if (const RecordInfo* info = gRemapRegistry->findRecord(type))
        for (auto& f : info->fields) f.remap(obj, map);
}

void remapObjectRef(Ref<SceneObject>& ref, const ObjectMap& map) {
    if (auto* o = ref.get()) ref = map(o);
}

// Finds the counterpart by position: the component at index 2 of the source object becomes the one
// at index 2 of the mapped object, so both must hold their components in the same order. `c` must
// not be null. An object that maps to itself keeps its component, as does a component with no
// counterpart at its index.
Component* remapComponent(Component* c, const ObjectMap& map) {
    SceneObject& from = c->object();
    SceneObject* to = map(&from);
    if (to == &from) return c;
    const auto& src = from.components();
    const auto& dst = to->components();
    for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
        if (src[i].get() == c) return dst[i].get();
    return c;
}

// The target is the only part tied to a particular object; kind, operation and argument hold for
// any copy.
void remapOpCall(OpCall& call, const ObjectMap& map) {
    remapObjectRef(call.target, map);
}

}  // namespace codec_detail
}  // namespace tamago
