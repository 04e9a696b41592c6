// What the draw benchmarks share: a headless platform drawing through a DrawRecorder into a real
// off-screen renderer, and the timing of the engine's frames against replays of one recorded frame.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/DrawRecorder.h"
#include "engine/HeadlessPlatform.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"

namespace tamago::bench {

struct RecordedScreen {
    RecordedScreen(int w, int h)
        : offscreen(OffscreenRenderer::create(w, h)), recorder(offscreen->device()), platform(w, h) {
        platform.setRenderer(&recorder);
        platform.setImageCodec(&codec);
    }

    std::unique_ptr<OffscreenRenderer> offscreen;
    DrawRecorder recorder;
    SdlImageCodec codec;
    HeadlessPlatform platform;
};

// Times `replays` replays of the recorded frame (the bare floor), then the benchmark's iterations, each
// one call of `frame`, and reports the floor, the ratio to it and the recorded frame's draw calls.
template <class Frame>
void timeAgainstReplay(benchmark::State& state, DrawRecorder& recorder, int replays, Frame&& frame) {
    using Clock = std::chrono::steady_clock;
    const auto r0 = Clock::now();
    for (int i = 0; i < replays; ++i) recorder.replay();
    const double bareMs = std::chrono::duration<double, std::milli>(Clock::now() - r0).count() / replays;
    const auto t0 = Clock::now();
    for (auto _ : state) frame();
    const double frameMs =
        std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["draw_calls"] = double(recorder.calls());
    state.counters["bare_sdl_ms"] = bareMs;
    state.counters["ratio_to_bare_sdl"] = frameMs / bareMs;
}

}  // namespace tamago::bench
