// Registry lookups and operation calls (registration itself is the builder in Registry.h).
#include "engine/KindInfo.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace tamago {

namespace {

// Scene data names the operations it calls (buttons, event triggers, animation events), so what an
// operation throws on bad content (a sound or a picture missing from the resource folder, a name
// outside a table) is content's fault: the call ends, its error is said once per operation and
// message, and the game goes on. A bad resource folder is a clear line, never an abort.
void callFromScene(const ComponentKind& kind, const OpInfo& op, Component& c, const OpArg& arg) {
    try {
        op.call(c, arg);
    } catch (const std::exception& e) {
        c.engine().tellContentProblem(kind.name + "." + op.name + ": " + e.what());
    }
}

}  // namespace

const FieldInfo* RecordInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* ComponentKind::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* ComponentKind::animatedField(std::type_index type) const {
    for (auto& f : fields)
        if (f.animated && f.type == type) return &f;
    return nullptr;
}

const OpInfo* ComponentKind::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

bool OpCall::invoke() const {
    SceneObject* o = target.get();
    if (!o || !valid()) return false;
    for (auto& c : o->components())
        if (c->kind() == kind && !c->removed()) {
            callFromScene(*kind, *op, *c, arg);
            return true;
        }
    return false;
}

const ComponentKind* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentKind* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const RecordInfo* Registry::findRecord(std::type_index type) const {
    auto it = records_.find(type);
    return it == records_.end() ? nullptr : it->second.get();
}

int Registry::callOnObject(SceneObject& object, std::string_view name, const OpArg& arg) const {
    int called = 0;
    // Copy the list: an operation may add components to the object.
    std::vector<Component*> comps;
    for (auto& c : object.components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->removed() || !c->kind()) continue;
        const OpInfo* op = c->kind()->op(name);
        if (!op) continue;
        const bool fits = (op->arg == ArgType::None) ||
                          (op->arg == ArgType::Int && std::holds_alternative<int>(arg)) ||
                          (op->arg == ArgType::Float && std::holds_alternative<float>(arg)) ||
                          (op->arg == ArgType::String && std::holds_alternative<std::string>(arg));
        if (!fits) continue;
        callFromScene(*c->kind(), *op, *c, arg);
        ++called;
    }
    return called;
}

const FieldInfo* Registry::numericField(const Component& c, std::string_view name) const {
    if (!c.kind()) return nullptr;
    const FieldInfo* f = c.kind()->field(name);
    return f && f->numeric != NumericType::None ? f : nullptr;
}

}  // namespace tamago
