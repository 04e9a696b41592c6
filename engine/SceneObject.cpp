// Scene object hierarchy, transforms and activation.
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"

namespace tamago {

// Keeps a tree in which a parent owns its children, and derives paths, world transforms and
// activation from it. World transforms are recomputed on each call by walking up the parents,
// while activeInHierarchy_ is stored and must be pushed down the subtree whenever a flag or parent
// changes. An object without engine_ is detached and makes no engine calls; with one, setActive,
// setParent and addComponent notify the engine after updating their own state.
SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    std::vector<SceneObject*> activated;
    // A root counts as having an active parent only when attached, so a detached tree stays
    // inactive whatever its own flags say.
    updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : engine_ != nullptr, activated);
    if (engine_) {
        engine_->activationChanged();
        engine_->objectsActivated(activated);
    }
}

void SceneObject::updateActiveInHierarchy(bool parentActive, std::vector<SceneObject*>& activated) {
    const bool now = parentActive && activeSelf_ && !removed_;
    // Collects just the objects that turn from inactive to active, parents before children. The
    // engine gets the list after the whole subtree has its new flags.
    if (now && !activeInHierarchy_) activated.push_back(this);
    activeInHierarchy_ = now;
    for (auto& ch : children_) ch->updateActiveInHierarchy(now, activated);
}

void SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
}

Affine2 SceneObject::localMatrix() const {
    return Affine2::trs({localPosition_.x, localPosition_.y}, rotationZ_, {localScale_.x, localScale_.y});
}

Affine2 SceneObject::worldMatrix() const {
    return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 SceneObject::worldPosition() const {
    if (!parent_) return localPosition_;
    const Vec2 p = parent_->worldMatrix().apply({localPosition_.x, localPosition_.y});
    // Depth is a plain sum, untouched by the parent's scale or rotation: parent z 2 and local z 3
    // give 5.
    return {p.x, p.y, parent_->worldPosition().z + localPosition_.z};
}

void SceneObject::setWorldPosition(Vec3 p) {
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    // Undoes the parent's transform: under an unrotated parent at x 10 with scale 2, world x 14
    // becomes local x 2.
    const Vec2 l = parent_->worldMatrix().inverse().apply({p.x, p.y});
    localPosition_ = {l.x, l.y, p.z - parent_->worldPosition().z};
}

RectTransform& SceneObject::rect() {
    if (!rect_) rect_ = std::make_unique<RectTransform>();
    return *rect_;
}

SceneObject* SceneObject::child(std::string_view name) const {
    // Among children with the same name the first one not removed wins.
    for (auto& ch : children_)
        if (ch->name_ == name && !ch->removed_) return ch.get();
    return nullptr;
}

SceneObject* SceneObject::find(std::string_view relativePath) const {
    const SceneObject* cur = this;
    while (!relativePath.empty() && cur) {
        const auto slash = relativePath.find('/');
        cur = cur->child(relativePath.substr(0, slash));
        // "Panel/Button" leaves "Button" for the next round, and the last name leaves nothing,
        // which ends the loop. An empty path returns this object itself.
        relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

void SceneObject::setParent(SceneObject* parent) {
    if (parent == parent_ || parent == this) return;
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
        // Ownership must be taken out before the erase, which would otherwise destroy this object.
        self = std::move(*it);
        sib.erase(it);
    } else if (engine_) {
        self = engine_->detachRoot(*this);
    }
    if (!self) return;
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
        // The subtree needs its engine before activation is worked out, so that the call below can
        // report the newly active objects.
        if (parent->engine_ && !engine_) attachTo(parent->engine_);
        std::vector<SceneObject*> activated;
        updateActiveInHierarchy(parent->activeInHierarchy_, activated);
        if (engine_) engine_->objectsActivated(activated);
    } else if (engine_) {
        engine_->attachRoot(std::move(self));
    }
    if (engine_) engine_->hierarchyChanged();
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c) {
    c->object_ = this;
    // Taken before the move, which leaves `c` empty.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (engine_) engine_->componentAdded(ref);
    return ref;
}

void SceneObject::attachTo(Engine* engine) {
    engine_ = engine;
    for (auto& ch : children_) ch->attachTo(engine);
}

}  // namespace tamago
