// A frame of the library_demo scene drawn headless at 640 x 1136 with 200 extra graphics primitives and
// 50 sprite animations (the demo's two chicks and 48 more), against the same frame's draw calls replayed
// straight to the SDL renderer: what the library's graphics layer costs beyond its pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/Kinds.h"
#include "bench/RecordedScreen.h"
#include "engine/Engine.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "engine/world/World.h"
#include "platform/sdl/SdlFont.h"
#include "samples/library/QabLibDemo.h"

using namespace tamago;

namespace {

constexpr int kW = 640, kH = 1136;

void BM_LibraryDemoFrame(benchmark::State& state) {
    bench::RecordedScreen screen(kW, kH);
    bench::DrawRecorder& recorder = screen.recorder;
    const auto data = std::filesystem::temp_directory_path() / "tamago_bench_library";
    Engine engine(EngineConfig{TAMAGO_RESOURCES_DIR, data}, &screen.platform);
    registerAllKinds(engine.registry());
    WorldPass world;
    engine.addDrawPass(&world);
    const UiHandle ui = installUi(engine, createSdlFontService());
    const GuiHandle gui = installGui(engine);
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
    if (recorder.calls() < size_t(state.range(0) + state.range(1))) {
        state.SkipWithError(
            "the frame drew less than it was asked to (is the immediate-mode pass installed?)");
        return;
    }

    // Frames and replays alternate, so a busy machine slows both alike. The reported time covers a frame
    // and its replay; the counters give each on its own.
    using Clock = std::chrono::steady_clock;
    double frameTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine.runFrame();
        const auto t1 = Clock::now();
        recorder.replay();
        const auto t2 = Clock::now();
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        frameTotal += frame;
        bareTotal += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frameMs = frameTotal * 1000 / double(state.iterations());
    const double bareMs = bareTotal * 1000 / double(state.iterations());
    state.counters["draw_calls"] = double(recorder.calls());
    state.counters["bare_sdl_ms"] = bareMs;
    state.counters["ratio_to_bare_sdl"] = frameMs / bareMs;
}
BENCHMARK(BM_LibraryDemoFrame)
    ->Args({200, 50})
    ->ArgNames({"primitives", "animations"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
