// Particle effects: bursts, rate, lifetime, one-shot and looping cycles, stop, motion under gravity.
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "tests/engine/AnimTestSupport.h"

namespace tamago::test {
namespace {

// Runs particle systems frame by frame in a real engine and checks how many particles live, where
// they are and when they end. A table covers the counts that burst, rate, duration and lifetime
// give together; single tests cover stopping, motion, the cap, frozen time and a start from an
// animation event. Each test sets the fields before the first frame, since a system that plays on
// awake emits in that frame.
struct EmitCase {
    const char* name;
    int burst;
    float rate, duration, lifetime;
    bool loop;
    int frames;
    size_t alive;
};

class ParticleEmission : public ::testing::TestWithParam<EmitCase> {};

TEST_P(ParticleEmission, CountsFollowBurstRateAndLifetime) {
    const auto& c = GetParam();
    AnimFixture fx;
    SceneObject& o = fx.engine->createObject("Sparkle");
    auto& p = o.add<ParticleSystem>();
    // Emission then begins with the explicit Play below, after the fields of the case are in
    // place.
    p.playOnAwake = false;
    p.burst = c.burst;
    p.rate = c.rate;
    p.duration = c.duration;
    p.lifetime = c.lifetime;
    p.loop = c.loop;
    p.Play();
    fx.frames(c.frames);
    EXPECT_EQ(p.particles().size(), c.alive) << c.name;
}

// Frames last 1/60 s. One-shot: 60 per second for 0.25 s leaves 15, however long it runs on.
// Lifetime: one particle is born per frame and ages 0 to 15/60 = 0.25 s are under 0.26 s, so 16
// live. Looping: bursts at 0, 0.5 and 1 s give 3 × 5 = 15, which is why the case needs a 61st
// frame. Burst and rate: 4 + 30 = 34.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticleEmission,
    ::testing::Values(EmitCase{"burst alone", 12, 0, 1, 5, false, 1, 12},
                      EmitCase{"rate for half a second", 0, 60, 10, 5, false, 30, 30},
                      EmitCase{"one-shot stops after its duration", 0, 60, 0.25f, 5, false, 60, 15},
                      EmitCase{"lifetime removes the old ones", 0, 60, 10, 0.26f, false, 60, 16},
                      EmitCase{"a looping burst every cycle", 5, 0, 0.5f, 10, true, 61, 15},
                      EmitCase{"burst and rate", 4, 30, 10, 5, false, 60, 34}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ParticleSystemTest, StopKeepsTheFlyingOnesUntilTheirLivesEnd) {
    AnimFixture fx;
    auto& p = fx.engine->createObject("P").add<ParticleSystem>();
    p.burst = 10;
    p.rate = 0;
    p.lifetime = 0.5f;
    fx.frames(1);  // playOnAwake: the burst comes with the first pass
    ASSERT_EQ(p.particles().size(), 10u);
    p.Stop();
    EXPECT_FALSE(p.isEmitting());
    // 10 frames are about 0.17 s, well within the lifetime of 0.5 s, so Stop must not have removed
    // anything; 30 more bring the age to about 0.67 s.
    fx.frames(10);
    EXPECT_EQ(p.particles().size(), 10u);
    EXPECT_TRUE(p.isAlive());
    fx.frames(30);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_FALSE(p.isAlive());
}

TEST(ParticleSystemTest, GravityAndSpeedMoveParticlesInWorldSpace) {
    AnimFixture fx;
    SceneObject& o = fx.engine->createObject("P");
    o.setLocalPosition({1, 2, 0});
    auto& p = o.add<ParticleSystem>();
    p.playOnAwake = false;
    p.burst = 1;
    p.rate = 0;
    p.speed = 3;
    // With direction and spread both 0 the particle leaves along +x at exactly `speed`, so x after
    // one second is 1 + 3 = 4.
    p.direction = 0;
    p.spread = 0;
    p.gravity = {0, -6};
    p.lifetime = 10;
    p.loop = false;
    p.Play();
    fx.frames(1);                   // emitted at (1, 2)
    o.setLocalPosition({9, 9, 0});  // moving the emitter leaves the particle alone
    fx.frames(60);                  // one second of flight, in steps of 1/60 s
    ASSERT_EQ(p.particles().size(), 1u);
    const auto& q = p.particles()[0];
    EXPECT_NEAR(q.position.x, 1 + 3.0f, 1e-3);
    // Semi-implicit steps: y = -6 × (1/60)² × (1 + 2 + … + 60).
    EXPECT_NEAR(q.position.y, 2 - 6.0f / 3600 * 1830, 1e-3);
    EXPECT_NEAR(q.velocity.y, -6, 1e-3);
}

// At 1000 per second ten frames would emit over 160 particles, so the cap is what holds the count
// at 25. The long lifetime keeps the first particle the same one throughout, which lets its age be
// compared before and after time stops.
TEST(ParticleSystemTest, PausedTimeFreezesParticlesAndTheCapHolds) {
    AnimFixture fx;
    auto& p = fx.engine->createObject("P").add<ParticleSystem>();
    p.rate = 1000;
    p.maxParticles = 25;
    p.lifetime = 10;
    fx.frames(10);
    EXPECT_EQ(p.particles().size(), 25u);
    const float age = p.particles()[0].age;
    fx.engine->time().setTimeScale(0);
    fx.frames(10);
    EXPECT_FLOAT_EQ(p.particles()[0].age, age);
}

TEST(ParticleSystemTest, SceneFieldsAndPlayFromAnAnimationEvent) {
    AnimFixture fx;
    fx.res.write("anim/spark.json", R"({"states": [{"name": "S", "clip": "c"}],
        "clips": {"c": {"length": 1, "events": [{"time": 0.5, "call": "Play"}]}}})");
    // With playOnAwake off and a rate of 0, the 8 particles can only come from the event, which
    // reaches Play on the object that carries the Animator.
    fx.res.write("scenes/spark.json", R"({"objects": [{"name": "Spark", "components": [
        {"kind": "ParticleSystem", "playOnAwake": false, "loop": false, "burst": 8, "rate": 0,
         "gravity": [0, -1], "startColor": "#ffee88", "additive": true},
        {"kind": "Animator", "controller": {"controller": "anim/spark.json"}}]}]})");
    ASSERT_EQ(fx.engine->loadSceneNow("spark"), "");
    auto* p = fx.engine->find("Spark")->get<ParticleSystem>();
    ASSERT_TRUE(p);
    fx.frames(30);
    EXPECT_TRUE(p->particles().empty());
    fx.frames(1);  // the event at 0.5 s plays it; particles simulate after animators in the same pass
    EXPECT_EQ(p->particles().size(), 8u);
    EXPECT_TRUE(p->additive);
}

}  // namespace
}  // namespace tamago::test
