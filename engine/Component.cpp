// Component helpers that need the engine.
#include "engine/Component.h"

#include "engine/Engine.h"

namespace tamago {

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && object_ && object_->activeInHierarchy();
}

Engine& Component::engine() const {
    return *object_->engine();
}

RoutineHandle Component::startRoutine(Routine routine) {
    return engine().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle& handle) {
    if (handle && object_ && object_->engine()) engine().stopRoutine(handle);
    handle = {};
}

void Component::stopAllRoutines() {
    if (object_ && object_->engine()) engine().stopRoutinesOf(*this);
}

}  // namespace tamago
