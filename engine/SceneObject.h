// Scene objects: a name, an active flag, a transform (or a UI rect transform), children and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace tamago {

class Engine;

// Layout of a UI element inside its parent's rectangle.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
};

class SceneObject {
  public:
    explicit SceneObject(std::string name = "Object");
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // Slash-separated names from the scene root, e.g. "GameMain/FryPan".
    std::string path() const;

    // Activation: an inactive object (or one under an inactive parent) is not drawn and does not run.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Transform, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    float rotation() const { return rotationZ_; }  // degrees about z, counter-clockwise
    void setRotation(float degrees) { rotationZ_ = degrees; }
    Affine2 localMatrix() const;
    Affine2 worldMatrix() const;
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 p);

    // UI objects carry a rect transform instead of a plain one.
    bool hasRect() const { return rect_ != nullptr; }
    RectTransform& rect();  // adds one when missing
    const RectTransform* rectIfAny() const { return rect_.get(); }

    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* child(std::string_view name) const;
    // Walks a relative path of child names ("Panel/Button").
    SceneObject* find(std::string_view relativePath) const;
    // Moves this object under `parent` (nullptr: to the root of its engine), keeping local values.
    void setParent(SceneObject* parent);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (!c->removed_)
                if (auto* t = c->template as<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->removed_)
                if (auto* t = c->template as<T>()) out.push_back(t);
        return out;
    }
    template <class T>
    T* getInChildren() const;
    // Adds a component; it is awoken at once when the object is active in the hierarchy.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        addComponent(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c);

    bool survivesSceneLoad() const { return survives_; }
    // Marks a root object to stay when another scene loads (see Engine::keepAcrossScenes).
    void setSurvivesSceneLoad(bool on) { survives_ = on; }
    // Appends a detached child (used while building trees that are not attached yet).
    void adoptChild(std::unique_ptr<SceneObject> child);
    bool removed() const { return removed_; }
    Engine* engine() const { return engine_; }
    // What Refs to this hold on to (named so that no component field clashes with it).
    const Lifetime& refLifetime() const { return lifetime_; }

  private:
    friend class Engine;

    void updateActiveInHierarchy(bool parentActive, std::vector<SceneObject*>& activated);
    void attachTo(Engine* engine);

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once attached under active parents
    bool survives_ = false;
    bool removed_ = false;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float rotationZ_ = 0;
    std::unique_ptr<RectTransform> rect_;
    SceneObject* parent_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
};

template <class T>
T* SceneObject::getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->getInChildren<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::get() const {
    return object_->get<T>();
}

}  // namespace tamago
