// A frame of the library_demo scene drawn headless at 640 x 1136 with 200 extra graphics primitives and
// 50 sprite animations (the demo's two chicks and 48 more), against the same frame's draw calls replayed
// straight to the SDL renderer: what the library's graphics layer costs beyond its pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/Kinds.h"
#include "bench/DrawRecorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessPlatform.h"
#include "platform/engine/ui/Ui.h"
#include "platform/engine/world/World.h"
#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "samples/library/QabLibDemo.h"

using namespace tamago;

namespace {

constexpr int kW = 640, kH = 1136;

void BM_LibraryDemoFrame(benchmark::State& state) {
    auto off = OffscreenRenderer::create(kW, kH);
    bench::DrawRecorder recorder(off->device());
    SdlImageCodec codec;
    HeadlessPlatform platform(kW, kH);
    platform.setRenderer(&recorder);
    platform.setImageCodec(&codec);
    const auto data = std::filesystem::temp_directory_path() / "tamago_bench_library";
    Engine engine(EngineConfig{TAMAGO_RESOURCES_DIR, data}, &platform);
    registerAllKinds(engine.registry());
    WorldPass world;
    engine.addDrawPass(&world);
    const UiHandle ui = installUi(engine, createSdlFontService());
    if (const auto err = engine.loadSceneNow("library_demo"); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    QabLibDemo* demo = engine.findFirst<QabLibDemo>();
    if (!demo) {
        state.SkipWithError("no QabLibDemo in library_demo");
        return;
    }
    demo->primitives = int(state.range(0));
    demo->chicks = int(state.range(1)) - 2;
    for (int i = 0; i < 3; ++i) engine.runFrame();  // loads, uploads and caches the labels
    recorder.begin();
    engine.runFrame();
    recorder.end();

    constexpr int kReplays = 100;
    const auto r0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReplays; ++i) recorder.replay();
    const double bareMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count() / kReplays;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) engine.runFrame();
    const double frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        double(state.iterations());
    state.counters["draw_calls"] = double(recorder.calls());
    state.counters["bare_sdl_ms"] = bareMs;
    state.counters["ratio_to_bare_sdl"] = frameMs / bareMs;
}
BENCHMARK(BM_LibraryDemoFrame)
    ->Args({200, 50})
    ->ArgNames({"primitives", "animations"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
