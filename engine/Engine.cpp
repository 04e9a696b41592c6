// The frame loop, object lifetimes, scene changes and routines.
#include "engine/Engine.h"

#include <algorithm>
#include <cstdio>

#include "engine/Registry.h"
#include "engine/SceneLoader.h"

namespace tamago {

// Owns the scene's object tree and drives it frame by frame: events, clocks, start and update
// callbacks, routines, drawing, then removals and a requested scene change. destroy only marks and
// queues; flushRemovals does the deleting, so the component lists walked during a frame keep valid
// pointers until its end. Those lists are cached: order() remakes its own when orderDirty_ is set,
// kindList() when structureEpoch_ has moved. Routines are coroutines kept in one vector, resumed
// at two points of the frame and tied to the component that started them.
Engine::Engine(EngineConfig config, Platform* platform)
    : config_(std::move(config)),
      platform_(platform),
      resources_(config_.resourceRoot),
      registry_(std::make_unique<Registry>()),
      assets_(*this),
      graphics_(*this) {
    if (config_.seeded) random_.seed(config_.seed);
    if (!config_.dataDir.empty()) prefs_ = Prefs(config_.dataDir / "prefs.json");
    // Sprites are the engine's own; the areas' asset types bring their loaders (see AssetKind).
    registerSpriteLoader(*this);
}

Engine::~Engine() {
    // Routines go first, so the locals in their frames are destroyed while the components they may
    // refer to still exist.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // The last word before the teardown, while every component can still find the others.
    std::vector<Component*> staying;
    // The listeners are gathered before the first call, because a handler may add or remove
    // objects and the walk must not see the tree change.
    forEachComponent([&](Component& c) {
        if (c.started_ && !c.removed_) staying.push_back(&c);
    });
    for (Component* c : staying) {
        // An exception leaving a destructor would end the program, so it is logged here and the
        // remaining components still hear the quit.
        try {
            c->onApplicationQuit();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tamago: %s\n", e.what());
        }
    }
    // Scene teardown at exit: every awoken component hears onDestroy once.
    for (auto& root : roots_) markRemoved(*root);
    // A root that destroy() had already queued is now in the list twice; flushRemovals drops the
    // second entry.
    for (auto& root : roots_) pendingObjects_.push_back(root.get());
    flushRemovals();
}

int Engine::screenWidth() const {
    return platform_ ? platform_->screenWidth() : 640;
}
int Engine::screenHeight() const {
    return platform_ ? platform_->screenHeight() : 1136;
}
RectF Engine::safeArea() const {
    return platform_ ? platform_->safeArea() : RectF{0, 0, float(screenWidth()), float(screenHeight())};
}
bool Engine::openUrl(const std::string& url) {
    return platform_ && platform_->openUrl(url);
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    return attach(std::make_unique<SceneObject>(std::move(name)), parent);
}

SceneObject& Engine::attach(std::unique_ptr<SceneObject> obj, SceneObject* parent) {
    SceneObject& ref = *obj;
    // The subtree hangs under its parent before any awake runs, so an awake can already look up
    // through its ancestors.
    if (parent) {
        obj->attachTo(this);
        parent->adoptChild(std::move(obj));
        std::vector<SceneObject*> activated;
        ref.updateActiveInHierarchy(parent->activeInHierarchy(), activated);
        objectsActivated(activated);
    } else {
        attachRoot(std::move(obj));
    }
    hierarchyChanged();
    return ref;
}

namespace {

// Copies an object with its children and notes every original beside its copy in pairs, parents
// before children. Components and children marked as removed are left out. The copies' fields
// still point at the originals until instantiate remaps them.
std::unique_ptr<SceneObject> copyTree(const SceneObject& src, const Registry& reg,
                                      std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs) {
    auto dst = std::make_unique<SceneObject>(src.name());
    dst->setActive(src.activeSelf());
    dst->setLocalPosition(src.localPosition());
    dst->setLocalScale(src.localScale());
    dst->setRotation(src.rotation());
    if (auto* r = src.rectIfAny()) dst->rect() = *r;
    pairs.emplace_back(&src, dst.get());
    for (auto& c : src.components()) {
        if (c->removed()) continue;
        // A component without a bound kind is looked up by its dynamic type. The registry's clone
        // is preferred, and the component's own clone() is the fallback.
        const ComponentKind* kind = c->kind() ? c->kind() : reg.find(typeid(*c));
        std::unique_ptr<Component> copy;
        if (kind && kind->clone)
            copy = kind->clone(*c);
        else if (Component* raw = c->clone())
            copy.reset(raw);
        if (!copy) continue;  // kinds that cannot be copied are left out of the copy
        copy->bindKind(kind);
        copy->setEnabled(c->enabled());
        dst->addComponent(std::move(copy));
    }
    for (auto& ch : src.children())
        if (!ch->removed()) dst->adoptChild(copyTree(*ch, reg, pairs));
    return dst;
}

}  // namespace

SceneObject& Engine::instantiate(const SceneObject& original, SceneObject* parent) {
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    auto copy = copyTree(original, *registry_, pairs);
    // References inside the copied tree point at the copies, as they did at the originals.
    ObjectMap map = [&pairs](SceneObject* o) -> SceneObject* {
        // Copying A with its child B: a field that pointed at B now gets the new B, while one
        // pointing at an object outside the tree keeps it.
        for (auto& [from, to] : pairs)
            if (from == o) return to;
        return o;
    };
    codec_detail::setRemapRegistry(registry_.get());
    // Remapping comes before attach, because attach may run awake, which must already see the
    // copied references. Fields are known through the kind, so a component without one is not
    // remapped.
    for (auto& [from, to] : pairs)
        for (auto& c : to->components())
            if (c->kind())
                for (auto& f : c->kind()->fields) f.remap(c.get(), map);
    codec_detail::setRemapRegistry(nullptr);
    return attach(std::move(copy), parent);
}

// Answers null when the prefab does not load, with the reason in lastError_; a success leaves
// lastError_ as it was.
SceneObject* Engine::instantiatePrefab(const std::string& name, SceneObject* parent) {
    auto loaded = SceneLoader::loadPrefab(*this, name);
    if (!loaded.error.empty()) {
        lastError_ = loaded.error;
        return nullptr;
    }
    return &attach(std::move(loaded.roots.front()), parent);
}

void Engine::attachRoot(std::unique_ptr<SceneObject> obj) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(obj));
    attachRoots(std::move(roots));
}

void Engine::attachRoots(std::vector<std::unique_ptr<SceneObject>> roots) {
    // Every object is in place and active before the first awake runs, so awake can find them all.
    std::vector<SceneObject*> activated;
    for (auto& r : roots) {
        r->parent_ = nullptr;
        r->attachTo(this);
        SceneObject* raw = r.get();
        roots_.push_back(std::move(r));
        raw->updateActiveInHierarchy(true, activated);
    }
    hierarchyChanged();
    objectsActivated(activated);
}

// Hands the ownership of a root to the caller without destroying anything or calling onDestroy. An
// object that is not a root gives null and stays where it is.
std::unique_ptr<SceneObject> Engine::detachRoot(SceneObject& obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &obj; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    hierarchyChanged();
    return owned;
}

// The kind is bound before awake runs. On an inactive object awake is put off until
// objectsActivated finds the component.
void Engine::componentAdded(Component& c) {
    if (!c.kind()) c.bindKind(registry_->find(typeid(c)));
    hierarchyChanged();
    if (c.object().activeInHierarchy()) awake(c);
}

void Engine::objectsActivated(const std::vector<SceneObject*>& objects) {
    if (!objects.empty()) activationChanged();
    for (SceneObject* o : objects) {
        // Index loop: an awake may add components to its own object.
        for (size_t i = 0; i < o->components().size(); ++i) {
            Component& c = *o->components()[i];
            // The state is tested again for each component, since an earlier awake may have
            // switched the object off or destroyed it.
            if (!c.awoken_ && !c.removed_ && o->activeInHierarchy()) awake(c);
        }
    }
}

void Engine::awake(Component& c) {
    if (c.awoken_ || c.removed_) return;
    // Set before the callback, so that an activation caused by awake itself does not call it a
    // second time.
    c.awoken_ = true;
    // An awake may create objects whose own awakes run inside it. The outer component is put back
    // afterwards, so destroy() can still tell that it is awaking.
    Component* outer = awaking_;
    awaking_ = &c;
    c.awake();
    awaking_ = outer;
}

// Flags the whole subtree at once, so the frame's loops pass over it although its memory stays
// until the flush.
void Engine::markRemoved(SceneObject& o) {
    o.removed_ = true;
    for (auto& c : o.components_) c->removed_ = true;
    for (auto& ch : o.children_) markRemoved(*ch);
}

void Engine::destroy(SceneObject& object) {
    if (object.removed_) return;
    markRemoved(object);
    // An object destroyed from the awake of one of its own components, or of one below it, spares
    // that component its onDestroy.
    if (awaking_ && awaking_->removed_) awaking_->silentRemoval_ = true;
    object.activeInHierarchy_ = false;
    pendingObjects_.push_back(&object);
    hierarchyChanged();
}

void Engine::destroy(Component& component) {
    if (component.removed_) return;
    component.removed_ = true;
    // A component that removes itself while it awakes (a duplicate singleton) hears nothing more.
    if (&component == awaking_) component.silentRemoval_ = true;
    pendingComponents_.push_back(&component);
    hierarchyChanged();
}

void Engine::keepAcrossScenes(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    // switchScene tests this flag on roots alone, so keeping any object keeps its whole tree.
    root->survives_ = true;
}

// For "/A/B/C" the head is A and the root of that name searches for "B/C" below itself. The first
// root of that name not marked as removed decides the answer, even when it has no such child.
SceneObject* Engine::find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const auto head = path.substr(0, slash);
    for (auto& r : roots_)
        if (!r->removed_ && r->name() == head)
            return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
    return nullptr;
}

// Visits inactive, disabled and removed components too, so callers filter for themselves. fn must
// not add or delete objects or components, as the walk is iterating over their lists.
void Engine::forEachComponent(const std::function<void(Component&)>& fn) const {
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        for (auto& c : o.components()) fn(*c);
        for (auto& ch : o.children()) walk(*ch);
    };
    for (auto& r : roots_) walk(*r);
}

std::shared_ptr<const Engine::KindList> Engine::kindList(int slot, void* (*cast)(Component&)) const {
    // The resize may move the slots, so the reference is taken after it.
    if (size_t(slot) >= kindSlots_.size()) kindSlots_.resize(size_t(slot) + 1);
    KindSlot& k = kindSlots_[size_t(slot)];
    // A slot with a cast is one somebody has asked for; the walk below refreshes those and skips
    // the unused ones.
    k.cast = cast;
    if (k.list && k.epoch == structureEpoch_) return k.list;
    // The tree changed since this list was made: every stale list is remade in one walk.
    std::vector<std::pair<KindSlot*, std::shared_ptr<KindList>>> stale;
    for (KindSlot& s : kindSlots_)
        if (s.cast && (s.epoch != structureEpoch_ || !s.list)) {
            auto fresh = std::make_shared<KindList>();
            if (s.list) fresh->reserve(s.list->size());
            stale.emplace_back(&s, std::move(fresh));
        }
    struct Walk {
        std::vector<std::pair<KindSlot*, std::shared_ptr<KindList>>>& stale;
        void operator()(const SceneObject& o) const {
            // The cast pointer is stored beside its component, so users of the list need not cast
            // again. Inactive and removed components are listed as well.
            for (auto& c : o.components())
                for (auto& [s, list] : stale)
                    if (void* t = s->cast(*c)) list->push_back({c.get(), t});
            for (auto& ch : o.children()) (*this)(*ch);
        }
    };
    const Walk walk{stale};
    for (auto& r : roots_) walk(*r);
    for (auto& [s, list] : stale) {
        // The slot gets a new list instead of an edited one: a caller still looping over the old
        // list keeps it through its shared_ptr.
        s->list = std::move(list);
        s->epoch = structureEpoch_;
    }
    return k.list;
}

void Engine::removeSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Engine::addDrawPass(DrawPass* pass) {
    // The stable sort keeps passes of equal order in the sequence they were added.
    drawPasses_.push_back(pass);
    std::stable_sort(drawPasses_.begin(), drawPasses_.end(),
                     [](DrawPass* a, DrawPass* b) { return a->order() < b->order(); });
}

void Engine::removeDrawPass(DrawPass* pass) {
    drawPasses_.erase(std::remove(drawPasses_.begin(), drawPasses_.end(), pass), drawPasses_.end());
}

// ---------------------------------------------------------------- removal

void Engine::flushRemovals() {
    // onDestroy may remove more; each round handles what the previous one asked for.
    for (int round = 0; round < 64 && (!pendingComponents_.empty() || !pendingObjects_.empty()); ++round) {
        // Both queues are emptied before any callback, so a destroy() called from onDestroy lands
        // in the next round. What is left after 64 rounds waits for the next flush.
        auto comps = std::move(pendingComponents_);
        auto objs = std::move(pendingObjects_);
        pendingComponents_.clear();
        pendingObjects_.clear();

        // Objects whose ancestor also goes are deleted with that ancestor.
        std::vector<SceneObject*> tops;
        // If a child and then its parent were destroyed, the parent alone remains here, since
        // deleting it deletes the child. The search drops an object queued twice.
        for (SceneObject* o : objs)
            if (!(o->parent_ && o->parent_->removed_) && std::find(tops.begin(), tops.end(), o) == tops.end())
                tops.push_back(o);
        std::vector<Component*> dying;
        for (Component* c : comps)
            if (!c->object_->removed_) dying.push_back(c);  // else it goes with its object
        std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
            for (auto& c : o.components_) dying.push_back(c.get());
            for (auto& ch : o.children_) collect(*ch);
        };
        for (SceneObject* o : tops) collect(*o);

        // The callbacks of the whole round run before anything is deleted, so a dying component
        // can still reach the others. Its routines stop first, and one that never awoke gets no
        // onDestroy.
        for (Component* c : dying) {
            stopRoutinesOf(*c);
            if (c->awoken_ && !c->silentRemoval_) c->onDestroy();
            c->lifetime_.end();
        }
        for (Component* c : comps) {
            if (c->object_->removed_) continue;
            auto& list = c->object_->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
                       list.end());
        }
        for (SceneObject* o : tops) {
            // The lifetimes of the object and all its descendants end before the erase below frees
            // them together.
            std::function<void(SceneObject&)> end = [&](SceneObject& x) {
                x.lifetime_.end();
                for (auto& ch : x.children_) end(*ch);
            };
            end(*o);
            if (o->parent_) {
                auto& sib = o->parent_->children_;
                sib.erase(std::remove_if(sib.begin(), sib.end(), [o](auto& p) { return p.get() == o; }),
                          sib.end());
            } else {
                roots_.erase(
                    std::remove_if(roots_.begin(), roots_.end(), [o](auto& p) { return p.get() == o; }),
                    roots_.end());
            }
        }
        hierarchyChanged();
    }
}

// ---------------------------------------------------------------- scenes

void Engine::loadScene(std::string name) {
    // Just notes the request; the switch comes at the end of the frame. A second request before
    // then replaces the first.
    pendingScene_ = std::move(name);
    scenePending_ = true;
}

std::string Engine::loadSceneNow(const std::string& name) {
    pendingScene_ = name;
    scenePending_ = true;
    // Switches within the call: the old scene's objects are deleted before it returns. The answer
    // is empty on success, because switchScene clears lastError_.
    switchScene(false);
    return lastError_;
}

// Prints a given line once and answers whether it was new, so a problem met every frame does not
// flood the log.
bool Engine::tellContentProblem(const std::string& line) {
    if (std::find(contentProblems_.begin(), contentProblems_.end(), line) != contentProblems_.end())
        return false;
    contentProblems_.push_back(line);
    std::fprintf(stderr, "tamago: %s\n", printableLine(line).c_str());
    return true;
}

void Engine::switchScene(bool report) {
    // Cleared before any callback, so a loadScene called from one of them stays pending instead of
    // being wiped at the end.
    scenePending_ = false;
    const std::string name = std::move(pendingScene_);
    // The new scene is loaded in full before the old one is touched, which is what lets a failure
    // leave everything running.
    auto loaded = SceneLoader::loadScene(*this, name);
    if (!loaded.error.empty()) {
        // The running scene stays; a scene that fails to load never half-replaces it. Its components
        // hear of it, so that the game can leave a scene that was on its way out.
        lastError_ = loaded.error;
        // loadSceneNow passes false and hands the error to its caller instead.
        if (!report) return;
        std::fprintf(stderr, "tamago: %s\n", printableLine(lastError_).c_str());
        std::vector<Component*> told;
        forEachComponent([&](Component& c) {
            if (c.awoken_ && !c.removed_) told.push_back(&c);
        });
        // A copy, as a handler may start another load that changes lastError_ while the others are
        // still being told.
        const std::string error = lastError_;
        for (Component* c : told)
            if (!c->removed_) c->onSceneLoadFailed(name, error);
        return;
    }
    lastError_.clear();
    for (auto& r : roots_)
        if (!r->survives_ && !r->removed_) destroy(*r);
    // The old scene's onDestroy calls finish before attachRoots runs the first awake of the new
    // one. The name and frame rate are set in between, so those awakes see the new values.
    flushRemovals();
    sceneName_ = name;
    if (loaded.frameRate > 0) targetFrameRate_ = loaded.frameRate;
    trace_.push("sceneLoaded", name);
    attachRoots(std::move(loaded.roots));
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::startRoutine(Component& owner, Routine routine) {
    // release() hands the coroutine over to the engine, which must destroy it from here on. An
    // empty routine gives an empty handle.
    auto h = routine.release();
    if (!h) return {};
    const uint64_t id = nextRoutineId_++;
    routines_.push_back({id, h, Ref<Component>(&owner), time_.frameCount()});
    // The routine runs up to its first wait before startRoutine returns, so a short one may
    // already have ended by then.
    step(routines_.size() - 1);
    compactRoutines();
    return {id};
}

// Resumes routine `index` once; answers whether it is still running.
bool Engine::step(size_t index) {
    auto h = routines_[index].handle;
    const uint64_t id = routines_[index].id;
    // The ids form a stack, because a routine may start another while it runs. While it is not
    // empty compactRoutines does nothing, which keeps index pointing at the same entry.
    running_.push_back(id);
    // Reset so that only a wait set during this resume counts, not the one just served.
    h.promise().wait = RoutineWait::None;
    h.resume();
    running_.pop_back();
    RoutineEntry& e = routines_[index];  // the vector may have grown while it ran
    // A stop asked for while the routine ran is carried out here, now that it has suspended and
    // may be destroyed.
    if (h.done() || e.stopRequested) {
        h.destroy();
        e.handle = {};
        return false;
    }
    arm(e);
    return true;
}

void Engine::arm(RoutineEntry& e) {
    auto& p = e.handle.promise();
    // Notes when the wait began. Half a second asked for at time 2.0 gives resumeAt 2.5.
    e.armedFrame = time_.frameCount();
    if (p.wait == RoutineWait::Seconds) p.resumeAt = time_.time() + p.seconds;
}

void Engine::resumeRoutines(bool endOfFrame) {
    const size_t n = routines_.size();  // routines started during this pass wait for the next one
    // Holds off compaction, so the indices of this loop stay good when a routine ends or stops
    // others.
    resuming_ = true;
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.handle) continue;
        Component* owner = e.owner.get();
        // Only the owner's removal ends its routines; on a disabled or inactive component they go
        // on.
        if (!owner || owner->removed()) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        const auto& p = e.handle.promise();
        // A wait armed during frame 10 is not served in frame 10, even if the routine was started
        // in update, before this pass. End-of-frame waits skip this test and can be served in the
        // same frame.
        const bool later = time_.frameCount() > e.armedFrame;
        bool ready = false;
        switch (p.wait) {
            case RoutineWait::EndOfFrame:
                ready = endOfFrame;
                break;
            case RoutineWait::NextFrame:
                ready = !endOfFrame && later;
                break;
            case RoutineWait::Seconds:
                // The small margin absorbs rounding in the summed clock, which could otherwise
                // delay the routine by a frame.
                ready = !endOfFrame && later && time_.time() + 1e-9 >= p.resumeAt;
                break;
            case RoutineWait::None:
                break;
        }
        if (ready) step(i);
    }
    resuming_ = false;
    compactRoutines();
}

void Engine::compactRoutines() {
    // Entries may be erased only when no step or resume pass is holding an index into the vector.
    // Finished ones lie there with an empty handle until then.
    if (!running_.empty() || resuming_) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return !e.handle; }),
                    routines_.end());
}

// Ids count up and are not handed out again, so the handle of a finished routine matches nothing
// and the call does no harm.
void Engine::stopRoutine(RoutineHandle handle) {
    for (auto& e : routines_)
        if (e.id == handle.id && e.handle) stopEntry(e);
    compactRoutines();
}

void Engine::stopRoutinesOf(const Component& owner) {
    for (auto& e : routines_)
        if (e.handle && e.owner.ptrUnchecked() == &owner) stopEntry(e);
    compactRoutines();
}

void Engine::stopEntry(RoutineEntry& e) {
    // A routine on the resume stack (stopping itself, or its starter) is destroyed once it suspends.
    if (std::find(running_.begin(), running_.end(), e.id) != running_.end()) {
        e.stopRequested = true;
        return;
    }
    e.handle.destroy();
    e.handle = {};
}

// ---------------------------------------------------------------- the frame

std::shared_ptr<const std::vector<Component*>> Engine::order() {
    if (orderDirty_ || !order_) {
        auto list = std::make_shared<std::vector<Component*>>();
        list->reserve(order_ ? order_->size() : 64);
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            // An inactive object cuts off its whole subtree. Disabled components do go into the
            // list, and each loop tests for them, so enabling one needs no new list.
            if (!o.activeInHierarchy() || o.removed()) return;
            for (auto& c : o.components()) list->push_back(c.get());
            for (auto& ch : o.children()) walk(*ch);
        };
        for (auto& r : roots_) walk(*r);
        // A loop may still be walking the old list when a callback changes the tree, so it is kept
        // until simulateFrame ends.
        if (order_) retiredOrders_.push_back(std::move(order_));
        order_ = std::move(list);
        orderDirty_ = false;
    }
    return order_;
}

const std::vector<Component*>& Engine::frameOrder() {
    order();
    return *order_;
}

template <class Fn>
void Engine::eachStarted(Fn&& fn) {
    // Pointers stay valid until the end of the frame, and so does this list (frameOrder).
    for (Component* c : frameOrder())
        if (c->started_ && c->isActiveAndEnabled()) fn(*c);
}

void Engine::appPause(bool paused) {
    auto list = order();
    // Neither started_ nor enabled() is asked for, so a disabled component hears the pause as
    // well.
    for (Component* c : *list)
        if (c->awoken_ && !c->removed_ && c->object().activeInHierarchy()) c->onApplicationPause(paused);
    for (auto* s : systems_) s->onAppPause(*this, paused);
}

void Engine::simulateFrame(bool draw) {
    // 1. platform events
    inputEvents_.clear();
    appEvents_.clear();
    if (platform_) platform_->poll(inputEvents_, appEvents_);
    input_.beginFrame(inputEvents_);
    for (AppEvent e : appEvents_) {
        // A quit does not cut this frame short; the flag is looked at between frames.
        if (e == AppEvent::Quit)
            quit();
        else
            appPause(e == AppEvent::Pause);
    }

    // 2. clocks
    const int fixedSteps = time_.advance(1.0 / targetFrameRate_);

    // 3. start, before each component's first step
    for (Component* c : frameOrder())
        if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
            // Components added during this pass are not in the list being walked. They start in
            // the next frame and get no update before that, as eachStarted asks for started_.
            c->started_ = true;
            c->start();
        }
    for (auto* s : systems_) s->beforeUpdate(*this);

    // 4. fixed steps
    for (int i = 0; i < fixedSteps; ++i) {
        time_.setInFixedStep(true);
        eachStarted([](Component& c) { c.fixedUpdate(); });
        for (auto* s : systems_) s->fixedStep(*this);
        time_.setInFixedStep(false);
    }

    // 5. frame step
    eachStarted([](Component& c) { c.update(); });
    // 6. routines waiting on time
    resumeRoutines(false);
    // 7. animation
    for (auto* s : systems_) s->animate(*this);
    // 8. after-frame step
    eachStarted([](Component& c) { c.lateUpdate(); });

    // 9. drawing (a frame nobody will see runs onGui, whose parts keep state in it, but no device)
    drawFrame(draw ? graphics_.device() : nullptr);

    // 10. end of frame
    resumeRoutines(true);
    for (auto* s : systems_) s->afterFrame(*this);
    trace_.endFrame(time_.frameCount(), sceneName_, time_.timeScale());

    // 11. removals, then a requested scene load
    flushRemovals();
    // Comes after the last callback of the frame, since the switch deletes the old scene's
    // objects. The retired lists go last, when no loop is walking them.
    if (scenePending_) switchScene(true);
    retiredOrders_.clear();
}

void Engine::drawFrame(RenderDevice* device) {
    const bool passClears =
        std::any_of(drawPasses_.begin(), drawPasses_.end(), [](DrawPass* p) { return p->clearsFrame(); });
    // Clears to black when no pass does the clearing itself.
    if (device && !passClears) device->clear({0, 0, 0, 1});
    bool guiDone = false;
    auto gui = [&] {
        guiDone = true;
        eachStarted([](Component& c) { c.onGui(); });
    };
    for (DrawPass* pass : drawPasses_) {
        // onGui runs once, just before the first pass at or above kImmediate, so that pass finds
        // what it emitted. With no such pass it runs after the others.
        if (!guiDone && pass->order() >= draw_order::kImmediate) gui();
        pass->draw(*this, device);
    }
    if (!guiDone) gui();
}

void Engine::runFrame() {
    simulateFrame(true);
    // 12. present
    if (platform_) platform_->present();
}

int Engine::runDueFrames(double now, uint64_t limit) {
    // With 3 frames due, the first two run without a device and the third draws. A limit of 0
    // means no limit.
    int due = frameClock_.due(now, 1.0 / targetFrameRate_);
    if (limit > 0 && uint64_t(due) > limit) due = int(limit);
    // Only the last due frame is presented, so only it draws. The frames before it still run every
    // step, onGui included (immediate-mode parts keep state there), with the passes given no device,
    // as a headless run without one: a window steps exactly as its headless replay does.
    for (int i = 0; i < due && !quitRequested_; ++i) simulateFrame(i + 1 == due);
    if (due > 0 && platform_) platform_->present();
    return due;
}

void Engine::run(uint64_t maxFrames) {
    uint64_t n = 0;
    // A maxFrames of 0 runs until something asks to quit.
    auto more = [&] { return !quitRequested_ && (maxFrames == 0 || n < maxFrames); };
    // Without a pacing platform there is no clock to wait for, so frames follow one another as
    // fast as they run.
    if (!platform_ || !platform_->paced()) {
        for (; more(); ++n) runFrame();
        return;
    }
    while (more()) {
        // Passing on what is left keeps a catch-up from overshooting maxFrames. It cannot come out
        // as 0, which would mean no limit, because more() has just found n below maxFrames.
        const int ran = runDueFrames(platform_->clock(), maxFrames > 0 ? maxFrames - n : 0);
        n += uint64_t(ran);
        // With nothing due the loop waits for the next frame's time instead of spinning.
        if (ran == 0) platform_->waitUntil(nextFrameDue());
    }
}

}  // namespace tamago
