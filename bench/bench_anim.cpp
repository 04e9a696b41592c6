// The animation pass for 100 animated objects, each playing a looping clip with four tracks
// (position x, scale, rotation and a bool field): microseconds per pass. Target: 30 µs or less.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"

namespace {

using namespace tamago;

struct Flagged : Component {
    bool hot = false;
};

const char* kController = R"({
  "parameters": [{"name": "Hit", "type": "trigger"}],
  "states": [{"name": "Bob", "clip": "bob"}, {"name": "Hit", "clip": "bob"}],
  "transitions": [{"from": "*", "to": "Hit", "when": [{"param": "Hit"}], "reenter": false}],
  "clips": {"bob": {"frameRate": 60, "timeIn": "frames", "length": 60, "loop": true, "tracks": [
    {"property": "position.x", "keys": [[0, 0], [15, 1], [30, 0], [45, -1], [60, 0]]},
    {"property": "scale", "keys": [[0, 1], [30, 1.2], [60, 1]]},
    {"property": "rotation", "keys": [[0, -5], [30, 5], [60, -5]]},
    {"component": "Flagged", "field": "hot", "keys": [[0, false], [20, true], [23, false]]}]}}
})";

void AnimationPassOf100Objects(benchmark::State& state) {
    Engine engine(EngineConfig{}, nullptr);
    registerAnimationKinds(engine.registry());
    engine.registry().add<Flagged>("Flagged").field("hot", &Flagged::hot);
    auto runtime = installAnimation(engine);
    std::string error;
    auto controller = parseAnimatorController(engine, nlohmann::json::parse(kController), "bench", error);
    if (!controller) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 100; ++i) {
        auto& o = engine.createObject("Animated" + std::to_string(i));
        o.add<Flagged>();
        auto& a = o.add<Animator>();
        a.controller = controller;
        a.setSpeed(1.0f + 0.01f * static_cast<float>(i));  // spread the objects over the clip
    }
    engine.runFrame();  // enter the default states; the frame step stays at 1/60 s
    for (auto _ : state) runtime->animation().animate(engine);
    state.counters["animators"] = 100;
}
BENCHMARK(AnimationPassOf100Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
