// The animation pass, the registration of the animation and particle kinds, and their installation.
#include "platform/engine/anim/Animation.h"

#include <algorithm>

#include "platform/engine/Registry.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/fx/ParticleSystem.h"

namespace tamago {

// Advances the animators every frame, registers the animator and particle kinds, and installs both
// systems in an engine. Animators join through add, which skips one that is already listed, as a
// second entry would advance it twice a frame. The runtime object owns the two systems, while the
// engine is given plain pointers to them until the runtime is destroyed.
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
    // Goes by index because an event fired from advance may add an animator, and growing the
    // vector would invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = entries_[i].animator.get();
        if (!a) {
            // Only noted here: erasing inside the loop would shift the entries behind it and make
            // n too large.
            dead = true;
            continue;
        }
        if (!a->isActiveAndEnabled()) {
            // Remembers that a pass found the animator off. The next pass that finds it on
            // restarts it before advancing, while switching off and on between two passes goes
            // unnoticed here.
            entries_[i].idle = true;
            continue;
        }
        if (entries_[i].idle) {
            entries_[i].idle = false;
            a->restart();
        }
        // Nothing reads the entry after this call, which may have moved the vector's storage.
        a->advance(dt);
    }
    if (dead) std::erase_if(entries_, [](const Entry& e) { return !e.animator; });
}

// The strings are the registered names and stand apart from the C++ ones: "sortingOrder" is bound
// to the member order. Renaming a member leaves the registered name as it was, but changing a
// string changes it.
void registerAnimationKinds(Registry& registry) {
    registry.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger)
        .op("PlayState", &Animator::PlayState);
    registry.add<ParticleSystem>("ParticleSystem")
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration)
        .field("burst", &ParticleSystem::burst)
        .field("rate", &ParticleSystem::rate)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("lifetimeSpread", &ParticleSystem::lifetimeSpread)
        .field("speed", &ParticleSystem::speed)
        .field("speedSpread", &ParticleSystem::speedSpread)
        .field("direction", &ParticleSystem::direction)
        .field("spread", &ParticleSystem::spread)
        .field("radius", &ParticleSystem::radius)
        .field("gravity", &ParticleSystem::gravity)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("sprite", &ParticleSystem::sprite)
        .field("additive", &ParticleSystem::additive)
        .field("sortingOrder", &ParticleSystem::order)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop)
        .op("Clear", &ParticleSystem::Clear);
}

AnimationRuntime::AnimationRuntime(Engine& engine)
    : engine_(engine),
      animation_(std::make_unique<AnimationSystem>()),
      particles_(std::make_unique<ParticleSimulation>()) {
    // The engine receives bare pointers here and ownership stays with the unique_ptr members, so
    // this object has to live as long as the systems are installed.
    engine.setService<AnimationSystem>(animation_.get());
    engine.setService<ParticleSimulation>(particles_.get());
    engine.addSystem(animation_.get());
    engine.addSystem(particles_.get());
    // Components awoken before the installation join too.
    for (Animator* a : engine.findAll<Animator>(true)) animation_->add(a);
    for (ParticleSystem* p : engine.findAll<ParticleSystem>(true)) particles_->add(p);
}

// The body runs before the members are destroyed, so the engine lets go of both systems while they
// still exist. The engine must therefore outlive this object.
AnimationRuntime::~AnimationRuntime() {
    engine_.removeSystem(animation_.get());
    engine_.removeSystem(particles_.get());
    engine_.setService<AnimationSystem>(nullptr);
    engine_.setService<ParticleSimulation>(nullptr);
}

// The caller has to keep the result, since dropping it takes the animation and particle systems
// out again.
std::unique_ptr<AnimationRuntime> installAnimation(Engine& engine) {
    return std::make_unique<AnimationRuntime>(engine);
}

}  // namespace tamago
