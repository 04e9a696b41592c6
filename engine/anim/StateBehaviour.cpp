// The process-wide table of state behaviour kinds.
#include "engine/anim/StateBehaviour.h"

#include <deque>

namespace tamago {

namespace {
// A deque keeps existing elements in place on push_back, so pointers handed out by
// findStateBehaviourKind survive later registrations.
std::deque<StateBehaviourKind>& kinds() {
    static std::deque<StateBehaviourKind> all;
    return all;
}
}  // namespace

void addStateBehaviourKind(StateBehaviourKind kind) {
    for (auto& k : kinds())
        if (k.name == kind.name) {
            // Registering a name again overwrites its entry in place, so earlier pointers then see
            // the new kind.
            k = std::move(kind);
            return;
        }
    kinds().push_back(std::move(kind));
}

const StateBehaviourKind* findStateBehaviourKind(std::string_view name) {
    for (auto& k : kinds())
        if (k.name == name) return &k;
    return nullptr;
}

}  // namespace tamago
