// State behaviours: code that an animation state runs while it plays, named by kind in controller
// files ({"kind": "KaraHibiStateScript", <fields>}). Each animator gets its own copy.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/KindInfo.h"

namespace tamago {

class Animator;

class StateBehaviour {
  public:
    virtual ~StateBehaviour() = default;
    virtual std::unique_ptr<StateBehaviour> clone() const = 0;

    // Called by the animation pass: on entering the state, on every pass while it is current (after
    // transitions, before animated values are written) and on leaving it.
    virtual void onStateEnter(Animator&) {}
    virtual void onStateUpdate(Animator&) {}
    virtual void onStateExit(Animator&) {}
};

// Base for concrete behaviours: supplies the copy.
template <class T>
class StateBehaviourOf : public StateBehaviour {
  public:
    std::unique_ptr<StateBehaviour> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

struct StateBehaviourKind {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<StateBehaviour>()> make;
};

// Behaviour kinds by name, shared by every engine of the process; their fields live in the engine's
// registry as a record type, so registration is
//   registerStateBehaviour<KaraHibiStateScript>(registry, "KaraHibiStateScript").field("x", &K::x);
void addStateBehaviourKind(StateBehaviourKind kind);
const StateBehaviourKind* findStateBehaviourKind(std::string_view name);

template <class T>
KindBuilder<T> registerStateBehaviour(Registry& registry, std::string name) {
    static_assert(std::is_base_of_v<StateBehaviour, T>);
    addStateBehaviourKind({std::move(name), typeid(T), [] { return std::make_unique<T>(); }});
    return registry.record<T>();
}

}  // namespace tamago
