// Registration of the effects kinds and installation of the particle simulation.
#include "engine/fx/Fx.h"

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/fx/ParticleSystem.h"

namespace tamago {

// Binds the particle system's settings and operations to names in the registry, and ties a
// particle simulation to an engine for the lifetime of an FxRuntime. The simulation is published
// as a service, through which later particle systems add themselves on awaking, and as a system,
// through which the engine runs it. The names are separate from the members: sortingOrder is bound
// to order.
void registerFxKinds(Registry& registry) {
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

FxRuntime::FxRuntime(Engine& engine) : engine_(engine), particles_(std::make_unique<ParticleSimulation>()) {
    engine.setService<ParticleSimulation>(particles_.get());
    engine.addSystem(particles_.get());
    // Systems awoken before the installation join too.
    for (ParticleSystem* p : engine.findAll<ParticleSystem>(true)) particles_->add(p);
}

// The engine holds plain pointers to the simulation, so both are withdrawn here, while particles_
// is still alive; the member is destroyed only after this body has run.
FxRuntime::~FxRuntime() {
    engine_.removeSystem(particles_.get());
    engine_.setService<ParticleSimulation>(nullptr);
}

// The caller owns the result: letting it go destroys the runtime and uninstalls the simulation at
// once.
std::unique_ptr<FxRuntime> installFx(Engine& engine) {
    return std::make_unique<FxRuntime>(engine);
}

}  // namespace tamago
