// The base of every behaviour attached to a scene object, with the engine's callbacks.
#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace tamago {

class Engine;
class SceneObject;
struct ComponentKind;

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

    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle& handle);
    void stopAllRoutines();

    // What Refs to this hold on to (named so that no component field clashes with it).
    const Lifetime& refLifetime() const { return lifetime_; }

  private:
    friend class Engine;
    friend class SceneObject;
    friend class Registry;

    SceneObject* object_ = nullptr;
    const ComponentKind* kind_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool removed_ = false;
    bool silentRemoval_ = false;
    Lifetime lifetime_;
};

}  // namespace tamago
