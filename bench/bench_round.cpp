// One frame of the round in the real scene game_main, without drawing: the controller, the scene
// actors, the UI input pass, the animation pass and the sound bookkeeping, with a tap every 37 frames
// and the egg kept whole so the round never ends. Microseconds per frame. Target: 50 µs or less.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/UndrawnGame.h"
#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "game/round/GameMainController.h"
#include "platform/sdl/SdlImageCodec.h"
#include "tests/common/TempDir.h"

namespace {

using namespace tamago;

void RoundFrame(benchmark::State& state) {
    test::TempDir data;
    HeadlessPlatform platform(540, 960);
    SdlImageCodec codec;
    platform.setImageCodec(&codec);  // pictures decode; nothing is drawn
    InputScript taps;
    for (uint64_t f = 40; f < 2'000'000; f += 37) {
        taps.events.push_back({f, ScriptEvent::Kind::Press, 270, 700});
        taps.events.push_back({f + 1, ScriptEvent::Kind::Release, 270, 700});
    }
    platform.setScript(std::move(taps));
    EngineConfig config{TAMAGO_RESOURCES_DIR, data.path()};
    config.seed = 11;
    config.seeded = true;
    Engine engine(config, &platform);
    const UndrawnGame game(engine);
    if (auto err = engine.loadSceneNow("game_main"); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    Ref<GameMainController> gm(engine.findFirst<GameMainController>());
    for (int i = 0; i < 120; ++i) engine.runFrame();  // set-up, the start canvas taken away
    for (auto _ : state) {
        gm->damegeCount = 0;
        engine.runFrame();
    }
    if (!gm || engine.sceneName() != "game_main") {
        state.SkipWithError("the round ended during the benchmark");
        return;
    }
    state.counters["guards"] = gm->guardCount;
    state.counters["mood"] = gm->okanState;
}
BENCHMARK(RoundFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
