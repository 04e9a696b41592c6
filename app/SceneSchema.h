// The scene files' schema, read from the registry: every component kind with its fields (each field's
// JSON form) and its operations. `scene_schema OUT.json` writes it at build time, and
// tools/scenes/check_content.py checks every scene, prefab and animation file of the build against it.
#pragma once

#include <nlohmann/json.hpp>

namespace tamago {

class Registry;

// {"kinds": {"<Kind>": {"fields": {"<field>": <form>}, "ops": ["<op>", ...], "args": {"<op>": <form>}}}},
// where "args" names the form of the argument of each operation that takes one ("int", "number" or
// "string"; an operation not there takes none) and a form is "bool", "int", "number", "string", "vec2",
// "vec3", "rect", "color", "object" (a reference to an object), "component", "asset:<key>", "call" (an
// operation call, {"target", "kind", "call", "arg"}), {"record": {"<field>": <form>}} (a registered
// record type), "record" (a JSON object the schema cannot state further) or {"list": <form>}.
nlohmann::json sceneSchema(const Registry& registry);

}  // namespace tamago
