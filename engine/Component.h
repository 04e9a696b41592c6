// The base of every behaviour attached to a scene object, with the engine's callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace tamago {

class Engine;
class SceneObject;
struct ComponentKind;

namespace kind_detail {
// A small number for each C++ type the engine is asked to find among components (get<T>, findAll<T>),
// given on first use.
int nextTypeSlot();
template <class T>
int typeSlot() {
    static const int slot = nextTypeSlot();
    return slot;
}
// Types past this many are looked up by dynamic_cast every time.
inline constexpr int kCachedSlots = 128;
}  // namespace kind_detail

class Component {
  public:
    Component() = default;
    // A copy (for instantiate) takes the fields and the enabled flag, not the engine's bookkeeping.
    Component(const Component& o) : kind_(o.kind_), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Callbacks, in the order the frame calls them (see Engine).
    virtual void awake() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGui() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    // The program ends (the engine goes): called once, before any component hears onDestroy.
    virtual void onApplicationQuit() {}
    // A scene asked for with loadScene failed to load (`error` says why); the running scene stays.
    virtual void onSceneLoadFailed(const std::string& /*scene*/, const std::string& /*error*/) {}
    virtual void onDestroy() {}

    // Copy for instantiate; registered kinds get this from the registry, others may override.
    virtual Component* clone() const { return nullptr; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Enabled, on an active object, and not being removed.
    bool isActiveAndEnabled() const;

    SceneObject& object() const { return *object_; }
    Engine& engine() const;
    const ComponentKind* kind() const { return kind_; }
    // Set by the scene loader and the engine from the registry.
    void bindKind(const ComponentKind* k) { kind_ = k; }
    bool removed() const { return removed_; }

    template <class T>
    T* get() const;

    // This component as a T, or none: dynamic_cast's answer, asked once per type and then kept, so
    // the frame's lookups by type cost a bit test.
    template <class T>
    T* as() {
        const int slot = kind_detail::typeSlot<std::remove_cv_t<T>>();
        if (slot >= kind_detail::kCachedSlots) return dynamic_cast<T*>(this);
        const uint64_t bit = uint64_t(1) << (slot & 63);
        const int word = slot >> 6;
        if (!(castChecked_[word] & bit)) learnCast(slot, dynamic_cast<T*>(this));
        if (!(castIs_[word] & bit)) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + castOffset(slot));
    }

    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle& handle);
    void stopAllRoutines();

    // What Refs to this hold on to (named so that no component field clashes with it).
    const Lifetime& refLifetime() const { return lifetime_; }

  private:
    friend class Engine;

    void learnCast(int slot, const void* cast);
    std::ptrdiff_t castOffset(int slot) const;

    friend class SceneObject;
    friend class Registry;

    SceneObject* object_ = nullptr;
    const ComponentKind* kind_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool removed_ = false;
    bool silentRemoval_ = false;
    // What as<T> learnt: which types were asked, which this is, and where the T sits when it is not
    // at the component's own address (a second base, such as PointerTarget).
    uint64_t castChecked_[2] = {0, 0};
    uint64_t castIs_[2] = {0, 0};
    std::vector<std::pair<int, std::ptrdiff_t>> castOffsets_;
    Lifetime lifetime_;
};

}  // namespace tamago
