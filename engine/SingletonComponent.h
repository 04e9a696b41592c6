// Base of the scene components of which one instance serves the whole app (the managers on the
// long-lived "ManagerObject"): Instance() finds the serving one, a later copy removes itself.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/Engine.h"

namespace tamago {

// Remembers serving singletons so that a parameterless Instance() knows which engine to search,
// without keeping a pointer that could outlive its engine.
class SingletonAnchors {
  public:
    static void note(Component& serving) {
        auto& list = anchors();
        std::erase_if(list, [](const Ref<Component>& r) { return !r; });
        list.emplace_back(&serving);
    }
    // The engine of a live serving singleton, or none.
    static Engine* engine() {
        for (const auto& r : anchors())
            if (Component* c = r.get()) return &c->engine();
        return nullptr;
    }

  private:
    static std::vector<Ref<Component>>& anchors() {
        static std::vector<Ref<Component>> list;
        return list;
    }
};

template <class T>
class SingletonComponent : public Component {
  public:
    // The serving instance: the cached one while it lives, otherwise the first component of type T on
    // an active object in the loaded scenes (then cached). A disabled component still counts: a manager
    // that switches itself off while idle keeps serving, and its copies keep stepping aside. Never
    // creates one; none when there is none.
    static T* Instance() {
        if (T* cached = cache().get(); cached && !cached->removed()) return cached;
        Engine* e = SingletonAnchors::engine();
        return e ? Instance(*e) : nullptr;
    }
    static T* Instance(Engine& engine) {
        // A removed one is gone for lookups even while its deletion waits for the end of the frame.
        if (T* cached = cache().get(); cached && !cached->removed() && &cached->engine() == &engine)
            return cached;
        T* found = firstOnActiveObject(engine);
        cache() = Ref<T>(found);
        return found;
    }

    // The lookup behind Instance, without the cache: enabled or not, but not removed and on an object
    // that is active in the hierarchy, in hierarchy order.
    static T* firstOnActiveObject(const Engine& engine) {
        for (const Engine::KindEntry& e : *engine.kindList<T>())
            if (!e.component->removed() && e.component->object().activeInHierarchy())
                return e.template as<T>();
        return nullptr;
    }

    void awake() override {
        if (claimInstance()) awakeInstance();
    }

  protected:
    // Creation work of the serving instance only; a copy that stepped aside never gets here.
    virtual void awakeInstance() {}

    // True for the serving instance; any other copy removes itself (the component, not its object).
    bool claimInstance() {
        if (Instance(engine()) != static_cast<T*>(this)) {
            engine().destroy(*this);
            return false;
        }
        SingletonAnchors::note(*this);
        return true;
    }

  private:
    static Ref<T>& cache() {
        static Ref<T> instance;
        return instance;
    }
};

}  // namespace tamago
