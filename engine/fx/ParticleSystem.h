// Particle effects: bursts and a steady rate of sprites flying out of their object, drawn with the
// world. Particles live in world space, so moving the emitter leaves the flying ones behind.
#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/world/internal/WorldDrawable.h"

namespace tamago {

// Kind "ParticleSystem", operations "Play", "Stop", "Clear".
class ParticleSystem : public WorldDrawable {
  public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 1;  // seconds of one emission cycle
    int burst = 0;       // particles at the start of every cycle
    float rate = 10;     // particles per second while emitting
    int maxParticles = 200;
    float lifetime = 1, lifetimeSpread = 0;  // seconds, ± spread
    float speed = 1, speedSpread = 0;        // world units per second, ± spread
    float direction = 90;                    // degrees counter-clockwise from +x (90: up)
    float spread = 360;                      // full width of the cone of directions, degrees
    float radius = 0;                        // particles start anywhere in a disc of this radius
    Vec2 gravity{0, 0};                      // world units per second squared
    float startSize = 0.2f, endSize = 0.2f;  // world units, over each particle's life
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    std::shared_ptr<Sprite> sprite;  // none: plain squares
    bool additive = false;
    int order = 0;

    struct Particle {
        Vec2 position, velocity;
        float age = 0, life = 1;
    };

    void awake() override;
    // Starts a new emission cycle (with its burst) from the next simulation step.
    void Play();
    // Stops emitting; the particles in flight live out their lives.
    void Stop() { emitting_ = false; }
    void Clear() { particles_.clear(); }
    bool isEmitting() const { return emitting_; }
    // Emitting, or particles still in flight.
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Ages, moves and removes particles, then emits; the ParticleSimulation calls it with the scaled step.
    void simulate(float dt, Random& random);

    int sortingOrder() const override { return order; }
    void drawWorld(WorldDrawContext& ctx) override;

  private:
    void emit(int count, Random& random);

    bool emitting_ = false;
    bool cycleStart_ = false;
    float cycleTime_ = 0;
    int emittedInCycle_ = 0;  // by the rate, since the cycle started
    std::vector<Particle> particles_;
    std::vector<WorldDrawContext::Quad> quads_;
};

// Simulates every active, enabled ParticleSystem in the animation pass, in the order they were created.
class ParticleSimulation : public EngineSystem {
  public:
    void animate(Engine& engine) override;
    void add(ParticleSystem* system) { systems_.emplace_back(system); }

  private:
    std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace tamago
