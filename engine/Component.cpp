// Component helpers that need the engine.
#include "engine/Component.h"

#include <atomic>

#include "engine/Engine.h"

namespace tamago {

// Backs the cached type lookup of components and passes their routine calls on to the engine. A
// type gets its slot number on first use; learnCast then records the cast's answer in two bit
// sets, and castOffset gives the distance as() must add.
int kind_detail::nextTypeSlot() {
    static std::atomic<int> next{0};
    return next++;
}

void Component::learnCast(int slot, const void* cast) {
    // Slot 70 is word 1, bit 6. Two words hold 128 slots, and as() sends no higher slot here.
    const uint64_t bit = uint64_t(1) << (slot & 63);
    castChecked_[slot >> 6] |= bit;
    if (!cast) return;
    castIs_[slot >> 6] |= bit;
    const std::ptrdiff_t offset = static_cast<const char*>(cast) - reinterpret_cast<const char*>(this);
    if (offset != 0) castOffsets_.emplace_back(slot, offset);
}

std::ptrdiff_t Component::castOffset(int slot) const {
    for (auto& [s, offset] : castOffsets_)
        if (s == slot) return offset;
    return 0;
}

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
    // engine() goes through object_, so both links are tested first; the handle is cleared either
    // way.
    if (handle && object_ && object_->engine()) engine().stopRoutine(handle);
    handle = {};
}

void Component::stopAllRoutines() {
    if (object_ && object_->engine()) engine().stopRoutinesOf(*this);
}

}  // namespace tamago
