// The animation pass, the registration of the animation kinds, and its installation.
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/anim/Animator.h"

namespace tamago {

// Advances the registered Animators once per frame and installs that pass into an engine.
// Animators arrive by two ways, from their own awake() through the service and from the search in
// the runtime's constructor, so add() ignores one already listed. The runtime owns the system
// while the engine holds plain pointers to it, so the destructor withdraws both before the system
// is freed.
void AnimationSystem::add(Animator* animator) {
    for (const auto& e : entries_)
        if (e.animator.get() == animator) return;
    entries_.push_back({Ref<Animator>(animator), false});
}

void AnimationSystem::animate(Engine& engine) {
    const float dt = engine.time().deltaTime();
    // Animators created during the pass (an event that instantiates) start with the next one.
    const size_t n = entries_.size();
    bool dead = false;
    for (size_t i = 0; i < n; ++i) {
        // Looked up by index on each turn, because advance() can lead to add() and so move the
        // vector's storage.
        Animator* a = entries_[i].animator.get();
        if (!a) {
            // Erasing here would shift the entries still to be visited, so removal waits until the
            // loop is over.
            dead = true;
            continue;
        }
        if (!a->isActiveAndEnabled()) {
            entries_[i].idle = true;
            continue;
        }
        if (entries_[i].idle) {
            entries_[i].idle = false;
            a->restart();
        }
        a->advance(dt);
    }
    if (dead) std::erase_if(entries_, [](const Entry& e) { return !e.animator; });
}

void registerAnimationKinds(Registry& registry) {
    registry.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger)
        .op("PlayState", &Animator::PlayState);
}

AnimationRuntime::AnimationRuntime(Engine& engine)
    : engine_(engine), animation_(std::make_unique<AnimationSystem>()) {
    engine.setService<AnimationSystem>(animation_.get());
    engine.addSystem(animation_.get());
    // Components awoken before the installation join too.
    for (Animator* a : engine.findAll<Animator>(true)) animation_->add(a);
}

AnimationRuntime::~AnimationRuntime() {
    engine_.removeSystem(animation_.get());
    engine_.setService<AnimationSystem>(nullptr);
}

std::unique_ptr<AnimationRuntime> installAnimation(Engine& engine) {
    return std::make_unique<AnimationRuntime>(engine);
}

}  // namespace tamago
