// What the registry knows about each component kind (its scene fields, its operations) and the
// lookups over them. Registering a kind needs the builder in Registry.h; everything else needs this.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace tamago {

class Engine;
class SceneObject;
class LoadContext;
using Json = nlohmann::json;

// Defined in FieldCodec.h (included by Registry.h); kinds with their own scene format specialise it.
template <class T>
struct FieldCodec;

// Maps objects of an original hierarchy to their copies while instantiating.
using ObjectMap = std::function<SceneObject*(SceneObject*)>;

// Argument of an operation call from scene data.
using OpArg = std::variant<std::monostate, int, float, std::string>;
enum class ArgType { None, Int, Float, String };

struct OpInfo {
    std::string name;
    ArgType arg = ArgType::None;
    std::function<void(Component&, const OpArg&)> call;
};

// Numeric view of bool, int and float fields, for animation tracks.
enum class NumericType { None, Bool, Int, Float };

struct FieldInfo {
    std::string name;
    NumericType numeric = NumericType::None;
    // Reads the JSON value into the field; on failure reports through the context and answers false.
    std::function<bool(void* owner, const Json&, LoadContext&, const std::string& path)> load;
    std::function<void(void* owner, const ObjectMap&)> remap;
    std::function<float(const void* owner)> getNumber;
    std::function<void(void* owner, float)> setNumber;
    // The member itself, typed by `type`, for code that writes fields of a known type (animation
    // tracks); `animated` marks the field that sprite, colour and alpha tracks write on this kind.
    std::type_index type = typeid(void);
    std::function<void*(void* owner)> address;
    bool animated = false;

    // The field in `owner` when it holds an F, else none.
    template <class F>
    F* in(void* owner) const {
        return type == typeid(F) && address ? static_cast<F*>(address(owner)) : nullptr;
    }
};

// Fields of a plain record type used inside component fields (lists of records, nested settings).
struct RecordInfo {
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view n) const;
};

struct ComponentKind {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    // The first field marked animated whose member is of type `type`; none when there is none.
    const FieldInfo* animatedField(std::type_index type) const;
};

// A call named in scene data: {"target": "Path/To/Object", "kind": "KindName", "call": "Op", "arg": 1}.
struct OpCall {
    Ref<SceneObject> target;
    const ComponentKind* kind = nullptr;
    const OpInfo* op = nullptr;
    OpArg arg;

    bool valid() const { return kind && op; }
    // Calls the operation on the target's first component of the kind; answers false when there is none.
    // An exception the operation throws ends the call and is reported once on stderr (content error).
    bool invoke() const;
};

// Defined in Registry.h, which only the files that register kinds include.
template <class T>
class KindBuilder;

class Registry {
  public:
    template <class T>
    KindBuilder<T> add(std::string name);
    template <class R>
    KindBuilder<R> record();

    const ComponentKind* find(std::string_view name) const;
    const ComponentKind* find(std::type_index type) const;
    const RecordInfo* findRecord(std::type_index type) const;
    // Every registered record type with its fields (the scene schema names them).
    const std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>>& records() const {
        return records_;
    }
    const std::vector<std::unique_ptr<ComponentKind>>& kinds() const { return kinds_; }

    // Calls the operation `name` on every component of `object` whose kind has it (animation events).
    // Answers how many were called; an exception one throws is reported once, as for OpCall::invoke.
    int callOnObject(SceneObject& object, std::string_view name, const OpArg& arg = {}) const;
    // A field of a component by name, for animation tracks; none when the kind has no such field.
    const FieldInfo* numericField(const Component& c, std::string_view name) const;

  private:
    template <class T>
    friend class KindBuilder;
    std::vector<std::unique_ptr<ComponentKind>> kinds_;
    std::unordered_map<std::string, ComponentKind*> byName_;
    std::unordered_map<std::type_index, ComponentKind*> byType_;
    std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records_;
};

}  // namespace tamago
