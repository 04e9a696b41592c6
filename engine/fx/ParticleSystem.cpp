// Particle emission, motion and drawing.
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace tamago {

// Emits, moves and draws particles on the CPU. On awaking, a system joins the simulation service
// if there is one; animate then steps the active systems once per frame, and drawWorld turns the
// surviving particles into one batch of quads. Positions are kept in world space, so particles
// already emitted do not follow their object when it moves.
void ParticleSystem::awake() {
    if (auto* sim = engine().service<ParticleSimulation>()) sim->add(this);
    if (playOnAwake) Play();
}

// Only rewinds the cycle: the burst waits for the next simulate, and particles already in flight
// stay.
void ParticleSystem::Play() {
    emitting_ = true;
    cycleStart_ = true;
    cycleTime_ = 0;
    emittedInCycle_ = 0;
}

void ParticleSystem::emit(int count, Random& random) {
    const Vec3 origin = object().worldPosition();
    // Particles beyond maxParticles are dropped, not postponed, since simulate counts them as
    // emitted all the same.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        // spread is the full width of the fan: direction 90 with spread 30 gives angles from 75 to
        // 105 degrees.
        const float angle = (direction + random.range(-spread * 0.5f, spread * 0.5f)) * kDegToRad;
        const float v = std::max(0.0f, speed + random.range(-speedSpread, speedSpread));
        p.velocity = {std::cos(angle) * v, std::sin(angle) * v};
        p.position = {origin.x, origin.y};
        if (radius > 0) {
            // Square root of a uniform number spreads the starts evenly over the disc.
            const float r = radius * std::sqrt(random.range(0.0f, 1.0f));
            const float a = random.range(0.0f, 2 * kPi);
            p.position = p.position + Vec2{std::cos(a) * r, std::sin(a) * r};
        }
        // The floor keeps life above zero, as drawWorld divides by it.
        p.life = std::max(0.01f, lifetime + random.range(-lifetimeSpread, lifetimeSpread));
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt, Random& random) {
    if (dt < 0) dt = 0;
    for (auto& p : particles_) {
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.age += dt;
    }
    // Expired particles go before new ones are emitted, which frees their room under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!emitting_) return;

    if (cycleStart_) {
        cycleStart_ = false;
        emit(burst, random);
    }
    // With a cycle of zero a looping system would never use up the remaining time, and the loop
    // below would not end.
    const float cycle = std::max(duration, 0.001f);
    float remaining = dt;
    // A large step may cross the end of a cycle (and, looping, start the next ones with their bursts).
    while (emitting_ && remaining > 0) {
        const float slice = std::min(remaining, cycle - cycleTime_);
        cycleTime_ += slice;
        remaining -= slice;
        const bool cycleEnds = cycleTime_ >= cycle - 1e-6f;
        // Counting from the cycle's start keeps rounding from losing or adding a particle.
        const int due = static_cast<int>(std::max(0.0f, rate) * (cycleEnds ? cycle : cycleTime_) + 1e-3f);
        // At rate 10 and steps of 0.25 s, due is 2 after the first step and 5 after the second, so
        // this emits 2 and then 3.
        emit(due - emittedInCycle_, random);
        emittedInCycle_ = due;
        if (cycleEnds) {
            if (!loop) {
                emitting_ = false;
                break;
            }
            cycleTime_ = 0;
            emittedInCycle_ = 0;
            emit(burst, random);
        }
    }
}

void ParticleSystem::drawWorld(WorldDrawContext& ctx) {
    if (particles_.empty()) return;
    const Texture* texture = sprite ? sprite->texture.get() : nullptr;
    Vec2 uv0{0, 0}, uv1{1, 1};
    if (texture && texture->width() > 0 && texture->height() > 0) {
        const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        // Turns the sprite's region from texels into fractions of the texture: x 64 and width 32
        // in a texture 256 wide give 0.25 to 0.375.
        uv0 = {sprite->region.x / tw, sprite->region.y / th};
        uv1 = {(sprite->region.x + sprite->region.w) / tw, (sprite->region.y + sprite->region.h) / th};
    }
    quads_.clear();
    for (const auto& p : particles_) {
        const float f = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const float h = lerp(startSize, endSize, f) * 0.5f;
        WorldDrawContext::Quad q;
        q.corners[0] = {p.position.x - h, p.position.y + h};
        q.corners[1] = {p.position.x + h, p.position.y + h};
        q.corners[2] = {p.position.x + h, p.position.y - h};
        q.corners[3] = {p.position.x - h, p.position.y - h};
        q.color = {lerp(startColor.r, endColor.r, f), lerp(startColor.g, endColor.g, f),
                   lerp(startColor.b, endColor.b, f), lerp(startColor.a, endColor.a, f)};
        q.uv[0] = {uv0.x, uv0.y};
        q.uv[1] = {uv1.x, uv0.y};
        q.uv[2] = {uv1.x, uv1.y};
        q.uv[3] = {uv0.x, uv1.y};
        quads_.push_back(q);
    }
    ctx.drawQuads(texture, quads_, additive ? BlendMode::Additive : BlendMode::Alpha);
}

void ParticleSimulation::animate(Engine& engine) {
    const float dt = engine.time().deltaTime();
    const size_t n = systems_.size();
    bool dead = false;
    for (size_t i = 0; i < n; ++i) {
        ParticleSystem* p = systems_[i].get();
        if (!p) {
            // Dead references are only noted here and erased after the loop, since erasing now
            // would shift the indices still to be visited.
            dead = true;
            continue;
        }
        if (p->isActiveAndEnabled()) p->simulate(dt, engine.random());
    }
    if (dead) std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
}

}  // namespace tamago
