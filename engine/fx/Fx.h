// The effects area's entry points: its kinds and the particle simulation's installation.
#pragma once

#include <memory>

namespace tamago {

class Engine;
class Registry;
class ParticleSimulation;

// ParticleSystem.
void registerFxKinds(Registry& registry);

// Owns the particle simulation while the engine runs; destroy it before the engine.
class FxRuntime {
  public:
    explicit FxRuntime(Engine& engine);
    ~FxRuntime();
    FxRuntime(const FxRuntime&) = delete;
    FxRuntime& operator=(const FxRuntime&) = delete;

    ParticleSimulation& particles() { return *particles_; }

  private:
    Engine& engine_;
    std::unique_ptr<ParticleSimulation> particles_;
};

// Adds the particle simulation to the frame's animation step (service ParticleSimulation), after the
// systems installed before it. Keep the answer for as long as the engine runs.
std::unique_ptr<FxRuntime> installFx(Engine& engine);

}  // namespace tamago
