// One story-demo frame drawn headless at 640 x 1136: the god's sky in four scrolling background layers,
// both faces, a full message window with its name plate and a wipe fade running, against the same
// frame's draw calls replayed straight to the renderer (bare SDL drawing the same pixels).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/RecordedScreen.h"
#include "engine/Engine.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "engine/world/Camera.h"
#include "engine/world/World.h"
#include "lib/core/QabLib_Host.h"
#include "lib/script/QabExLib_Adventure.h"
#include "lib/script/QabExLib_AdventureMessage.h"
#include "lib/script/QabExLib_Face.h"
#include "platform/sdl/SdlFont.h"
#include "samples/story/StoryDemo.h"

using namespace tamago;

namespace {

constexpr int kW = 640, kH = 1136;

// Puts the story into the benchmark's scene by hand: no script runs.
void setScene(StoryDemo& demo) {
    QabExLib_Adventure& s = demo.adventure();
    s.deleteAllEventer();
    const char* layers[] = {"story/heaven", "story/clouds_far", "story/clouds_near", "story/sparkles"};
    const int dest[][4] = {{0, 0, 640, 1136}, {0, 400, 640, 500}, {0, 700, 640, 420}, {0, 0, 640, 1136}};
    for (int i = 0; i < 4; ++i) {
        s.ms_EV_SET_BG(i, layers[i]);
        s.bgDx[size_t(i)] = dest[i][0], s.bgDy[size_t(i)] = dest[i][1];
        s.bgDw[size_t(i)] = dest[i][2], s.bgDh[size_t(i)] = dest[i][3];
        s.bgW[size_t(i)] = std::min(s.bgW[size_t(i)], 640);
        s.bgVx[size_t(i)] = 2 + 2 * i;
    }
    for (int c = 0; c < 2; ++c) {
        QabExLib_Face* f = s.face(c);
        s.ms_EV_ON_FACE(c, c == 0 ? 0 : 4, 0);
        f->eyeAnime = f->mouthAnime = 1;
    }
    demo.window().setMessage(
        s.face(0)->faceName,
        "さあて、あさごはんは%is:3:何%ieにしようかしら。%rテーブルの上の%is:6:ぴかぴか%ieの"
        "たまご。%rきょうは%vsいいお天気%ve。%w");
    // Speed 0 reveals up to the next row change or wait: a few calls fill the window.
    for (int i = 0; i < 8 && !demo.window().isMessageWaiting(); ++i) demo.window().messageProc(0, false);
}

void BM_StoryFrame(benchmark::State& state) {
    bench::RecordedScreen screen(kW, kH);
    bench::DrawRecorder& recorder = screen.recorder;
    const std::filesystem::path resources = TAMAGO_RESOURCES_DIR;
    Engine engine(EngineConfig{resources, std::filesystem::temp_directory_path() / "tamago_bench_story"},
                  &screen.platform);
    WorldPass pass;
    engine.addDrawPass(&pass);
    UiHandle ui = installUi(engine, createSdlFontService());
    const GuiHandle gui = installGui(engine);  // the library draws through the immediate-mode list
    engine.createObject("Camera").add<Camera>();
    SceneObject& o = engine.createObject("StoryDemo");
    o.add<QabLib_Host>();
    StoryDemo& demo = o.add<StoryDemo>();
    demo.script = "story.ev";
    engine.runFrame();
    setScene(demo);
    QabExLib_Adventure& s = demo.adventure();
    // A wipe held mid-way, so every frame draws its solid part and its seven edge bands.
    auto holdFade = [&] {
        s.fadType = QabExLib_Adventure::FADOUT_RIGHT;
        s.fadTimer = 6;
    };
    for (int i = 0; i < 3; ++i) {
        holdFade();
        engine.runFrame();  // pictures uploaded and strings cached before the measurement
    }
    holdFade();
    recorder.begin();
    engine.runFrame();
    recorder.end();
    bench::timeAgainstReplay(state, recorder, 100, [&] {
        holdFade();
        engine.runFrame();
    });
}
BENCHMARK(BM_StoryFrame)->Unit(benchmark::kMillisecond);

}  // namespace
