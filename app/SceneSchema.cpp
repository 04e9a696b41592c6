// The schema from the registry's fields: each field's C++ type, named by the compiler, mapped to the
// JSON form its codec (engine/internal/FieldCodec.h) reads.
#include "app/SceneSchema.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/KindInfo.h"

namespace tamago {

namespace {

// Describes, as JSON, which fields and operations each registered component kind has and what form
// a value takes in a scene file. sceneSchema first builds the forms of the record types, then uses
// them for the fields of the kinds. formOf chooses a form from the readable C++ type name that
// demangled produces, so the type names in its table must match the compiler's spelling exactly.
std::string demangled(const char* name) {
    int status = 0;
    // __cxa_demangle hands back memory from malloc, so the pointer frees it with std::free and not
    // delete. If the name cannot be decoded, the raw one is used.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// The first template argument of "outer<arg, ...>".
std::string firstArgument(std::string_view type) {
    // Expects text that contains a "<", as formOf ensures. depth counts the brackets opened inside
    // the argument, so only a comma or ">" at depth 0 ends it. In "std::vector<tamago::Ref<X>, A>"
    // the inner "<" raises depth to 1, its ">" lowers it to 0, and the comma then yields
    // "tamago::Ref<X>".
    const size_t open = type.find('<');
    int depth = 0;
    for (size_t i = open + 1; i < type.size(); ++i) {
        if (type[i] == '<') ++depth;
        if (type[i] == '>' && depth-- == 0) return std::string(type.substr(open + 1, i - open - 1));
        if (type[i] == ',' && depth == 0) return std::string(type.substr(open + 1, i - open - 1));
    }
    return std::string(type.substr(open + 1));
}

// The registered record types by their demangled name, each with its fields' forms.
using RecordForms = std::map<std::string, nlohmann::json, std::less<>>;

// Tries the exact names first, then lists, references and known records. The order matters: a
// reference to a SceneObject is an "object" by its exact name, and would become a "component" if
// the prefix test came first.
nlohmann::json formOf(std::string_view type, const RecordForms& records) {
    static const std::pair<std::string_view, const char*> plain[] = {
        {"bool", "bool"},
        {"int", "int"},
        {"float", "number"},
        {"double", "number"},
        {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "string"},
        {"std::string", "string"},
        {"tamago::Vec2", "vec2"},
        {"tamago::Vec3", "vec3"},
        {"tamago::RectF", "rect"},
        {"tamago::Color", "color"},
        {"tamago::TextAlign", "string"},
        {"tamago::Ref<tamago::SceneObject>", "object"},
        {"tamago::OpCall", "call"},
        {"std::shared_ptr<tamago::Sprite>", "asset:sprite"},
        {"std::shared_ptr<tamago::AnimatorController>", "asset:controller"},
        {"std::shared_ptr<tamago::AudioClip>", "asset:clip"},
        {"std::shared_ptr<tamago::AnimationClip>", "asset:clip"},
    };
    for (const auto& [name, form] : plain)
        if (type == name) return form;
    // Lists nest through the recursion: a vector of vectors of int becomes {"list": {"list":
    // "int"}}.
    if (type.starts_with("std::vector<")) return {{"list", formOf(firstArgument(type), records)}};
    if (type.starts_with("tamago::Ref<")) return "component";
    if (auto it = records.find(type); it != records.end()) return {{"record", it->second}};
    // The plain word stands for a type with no known fields, which includes a record not yet
    // stored during the first pass.
    return "record";
}

// The JSON form of an operation's argument; none for an operation that takes none.
const char* argForm(ArgType arg) {
    // With no default case, a compiler can warn when a new ArgType is not handled here.
    switch (arg) {
        case ArgType::None:
            return nullptr;
        case ArgType::Int:
            return "int";
        case ArgType::Float:
            return "number";
        case ArgType::String:
            return "string";
    }
    return nullptr;
}

}  // namespace

nlohmann::json sceneSchema(const Registry& registry) {
    // Two passes, so that a record holding another record states the inner one's fields too.
    RecordForms records;
    // If the outer record comes before its inner one, the first pass can only call the inner one
    // "record". The second pass finds it stored and replaces the outer form with one that includes
    // its fields.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [type, info] : registry.records()) {
            nlohmann::json fields = nlohmann::json::object();
            for (const FieldInfo& f : info->fields)
                fields[f.name] = formOf(demangled(f.type.name()), records);
            // The key is the demangled type name, the same text formOf looks up for a field of
            // that type.
            records[demangled(type.name())] = fields;
        }
    }
    nlohmann::json kinds = nlohmann::json::object();
    for (const auto& kind : registry.kinds()) {
        nlohmann::json fields = nlohmann::json::object();
        for (const FieldInfo& f : kind->fields) fields[f.name] = formOf(demangled(f.type.name()), records);
        nlohmann::json ops = nlohmann::json::array();
        nlohmann::json args = nlohmann::json::object();
        for (const OpInfo& op : kind->ops) {
            ops.push_back(op.name);
            // "ops" lists every operation, while "args" has an entry only for those that take an
            // argument.
            if (const char* form = argForm(op.arg)) args[op.name] = form;
        }
        // "fromScene" tells whether the kind has a make function, reduced to true or false.
        kinds[kind->name] = {
            {"fields", fields}, {"ops", ops}, {"args", args}, {"fromScene", bool(kind->make)}};
    }
    return {{"kinds", kinds}};
}

}  // namespace tamago
