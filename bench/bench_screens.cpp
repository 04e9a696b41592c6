// The collection screen in its real scene with every dish unlocked, drawn headless at 540 × 960 while
// its grid scrolls, against the same frame's draw calls replayed straight to the renderer (the bare
// floor, bench/DrawRecorder.h). Target: 1.2× the floor or less.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Kinds.h"
#include "app/SaveCommand.h"
#include "bench/RecordedScreen.h"
#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "game/progress/EggDishFlags.h"
#include "platform/ads/SimulatedAdsNetwork.h"
#include "platform/sdl/SdlFont.h"
#include "tests/common/TempDir.h"

namespace {

using namespace tamago;

void unlockEverything(const std::filesystem::path& data) {
    std::string all;
    for (int i = 0; i < kEggDishCount; ++i) all += (i ? "," : "") + std::to_string(i);
    runSaveCommand({"set", "--best", "1000", "--unlock", all, "--data-dir", data.string(), "--resources",
                    TAMAGO_RESOURCES_DIR},
                   "/nonexistent/tamago");
}

void CollectionScrollFrame(benchmark::State& state) {
    test::TempDir data;
    unlockEverything(data.path());
    bench::RecordedScreen screen(540, 960);
    bench::DrawRecorder& recorder = screen.recorder;
    Engine engine(EngineConfig{TAMAGO_RESOURCES_DIR, data.path()}, &screen.platform);
    registerAllKinds(engine.registry());
    NullAudioDevice device;
    const auto audio = installAudio(engine, &device);
    const UiHandle ui = installUi(engine, createSdlFontService());
    const GuiHandle gui = installGui(engine);
    const auto animation = installAnimation(engine);
    SimulatedAdsConfig adsConfig;
    adsConfig.loadDelay = 0;
    SimulatedAdsNetwork ads(engine, adsConfig);
    if (auto err = engine.loadSceneNow("game_collection"); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) engine.runFrame();
    SceneObject* content = engine.find("Canvas/ScrollView/Viewport/Content");
    if (!content) {
        state.SkipWithError("no scroll content");
        return;
    }
    // The grid glides up and down through its whole height, as a drag with inertia moves it.
    int step = 0;
    auto scroll = [&] {
        content->rect().anchoredPosition.y = 300.0f + 300.0f * std::sin(float(step++) * 0.05f);
    };
    scroll();
    recorder.begin();
    engine.runFrame();
    recorder.end();
    bench::timeAgainstReplay(state, recorder, 200, [&] {
        scroll();
        engine.runFrame();
    });
}
BENCHMARK(CollectionScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
