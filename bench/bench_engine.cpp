// One frame of 500 objects with two components each whose callbacks are empty: the cost of the
// engine's own bookkeeping per component call.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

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

}  // namespace
