// One frame of 500 objects with two components each whose callbacks are empty: the cost of the
// engine's own bookkeeping per component call. And the master limiter over a frame's worth of sound
// (735 stereo frames), at a music level well under its ceiling and at one it must hold down.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/MasterLimiter.h"

namespace {

struct Empty : tamago::Component {
    void update() override {}
};
struct Other : tamago::Component {
    void update() override {}
};

void FrameOf500ObjectsWithTwoComponents(benchmark::State& state) {
    tamago::Engine engine(tamago::EngineConfig{}, nullptr);
    for (int i = 0; i < 500; ++i) {
        auto& o = engine.createObject("Object" + std::to_string(i));
        o.add<Empty>();
        o.add<Other>();
    }
    engine.runFrame();  // start everything
    for (auto _ : state) engine.runFrame();
    // Each frame calls update, lateUpdate and onGui on every component, plus fixedUpdate on 5 of 6 frames.
    const double callsPerFrame = 1000.0 * (3.0 + 50.0 / 60.0);
    state.counters["ns_per_component_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * callsPerFrame,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["components"] = 1000;
}
BENCHMARK(FrameOf500ObjectsWithTwoComponents)->Unit(benchmark::kMicrosecond);

// Argument: the level in percent of full scale (30: background music; 160: two effects meeting).
void LimiterOneFrameOfSound(benchmark::State& state) {
    constexpr size_t kFrames = 735;  // 1/60 s at 44.1 kHz
    const double level = double(state.range(0)) / 100;
    std::vector<float> source(kFrames * 2 * 60);
    for (size_t i = 0; i < source.size() / 2; ++i) {
        const double t = double(i) / 44100;
        source[2 * i] = float(level * std::sin(2 * 3.14159265358979 * 220 * t));
        source[2 * i + 1] = float(level * std::sin(2 * 3.14159265358979 * 330 * t));
    }
    tamago::MasterLimiter limiter(44100);
    std::vector<float> block(kFrames * 2);
    size_t at = 0;
    for (auto _ : state) {
        std::copy_n(source.begin() + std::ptrdiff_t(at), block.size(), block.begin());
        at = (at + block.size()) % source.size();
        limiter.process(block.data(), kFrames);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        double(state.iterations()) * kFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LimiterOneFrameOfSound)->Arg(30)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace
