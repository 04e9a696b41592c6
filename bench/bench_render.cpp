// Headless drawing cost at 640 × 1136: a world of 300 sprites (first argument 1: all turned) and, with
// the second argument 1, a canvas of 60 UI elements (40 images, 20 texts), against a bare clear and
// present of the same surface and against the frame's own draw calls replayed straight to the renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/DrawRecorder.h"
#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/World.h"
#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"

using namespace tamago;

namespace {

constexpr int kW = 640, kH = 1136;

// Averages over all rounds, so rounds must be above zero. It clears with the same colour as
// BM_ClearPresent, which keeps the two figures comparable.
double clearPresentMs(RenderDevice& d, int rounds) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        d.clear({0.98f, 0.89f, 0.77f, 1});
        d.present();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

// Makes a square RGBA picture of one flat colour whose alpha cuts out a disc, giving the sprites
// both opaque and fully transparent pixels. The centre lies between pixels when size is even: for
// 64, c is 31.5, so pixel (1, 31) gives 930.5 against 992.25 and is opaque, while the corner gives
// 1984.5 and is clear.
Image picture(int size, uint8_t r, uint8_t g, uint8_t b) {
    Image img = Image::blank(size, size, 4);
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = img.at(x, y);
            const bool inside = (x - c) * (x - c) + (y - c) * (y - c) <= c * c;
            p[0] = r, p[1] = g, p[2] = b, p[3] = inside ? 255 : 0;
        }
    return img;
}

void BM_ClearPresent(benchmark::State& state) {
    auto off = OffscreenRenderer::create(kW, kH);
    for (auto _ : state) {
        off->device().clear({0.98f, 0.89f, 0.77f, 1});
        off->device().present();
    }
}
BENCHMARK(BM_ClearPresent)->Unit(benchmark::kMillisecond);

// The library may call this function several times while it settles on an iteration count, so the
// whole scene is rebuilt each time, outside the timed loop.
void BM_Frame300Sprites(benchmark::State& state) {
    auto off = OffscreenRenderer::create(kW, kH);
    bench::DrawRecorder recorder(off->device());
    SdlImageCodec codec;
    HeadlessPlatform platform(kW, kH);
    // The engine draws through the recorder, while the clear-and-present baseline below goes to
    // the device directly.
    platform.setRenderer(&recorder);
    platform.setImageCodec(&codec);
    const auto dir = std::filesystem::temp_directory_path() / "tamago_bench_render";
    Engine engine(EngineConfig{dir, dir / "data"}, &platform);
    WorldPass pass;
    engine.addDrawPass(&pass);
    engine.createObject("Camera").add<Camera>();
    std::shared_ptr<Sprite> sprites[4] = {engine.graphics().createSprite(picture(64, 255, 197, 49)),
                                          engine.graphics().createSprite(picture(96, 229, 83, 61)),
                                          engine.graphics().createSprite(picture(48, 109, 187, 90)),
                                          engine.graphics().createSprite(picture(80, 143, 211, 244))};
    for (int i = 0; i < 300; ++i) {
        SceneObject& o = engine.createObject("Sprite");
        // Twenty columns by fifteen rows: sprite 0 sits at (-3.0, -5.4) and sprite 299 at (3.08,
        // 4.68).
        o.setLocalPosition({-3.0f + (i % 20) * 0.32f, -5.4f + (i / 20) * 0.72f, 0});
        // 7 shares no factor with 360, so no two of the 300 angles are equal; sprite 52, for
        // instance, gets 364 % 360 = 4.
        o.setRotation(state.range(0) ? float(i * 7 % 360) : 0);
        auto& r = o.add<SpriteRenderer>();
        r.sprite = sprites[i % 4];
        // Three orders against four pictures mix the two: order 0 holds sprites 0, 3, 6 and 9,
        // whose pictures are 0, 3, 2 and 1.
        r.order = i % 3;
    }
    // Declared outside the branch so that both handles are still held while the frames run.
    UiHandle ui;
    GuiHandle gui;
    if (state.range(1)) {
        ui = installUi(engine, createSdlFontService());
        gui = installGui(engine);
        SceneObject& canvas = engine.createObject("Canvas");
        canvas.add<Canvas>();
        for (int i = 0; i < 60; ++i) {
            SceneObject& o = engine.createObject("Element", &canvas);
            // Six columns by ten rows, 96 apart, from (-240, 480) to (240, -384), so the 88 by 72
            // elements never overlap.
            const Vec2 at{-240.0f + (i % 6) * 96.0f, 480.0f - (i / 6) * 96.0f};
            o.rect() = {{0.5f, 0.5f}, {0.5f, 0.5f}, at, {88, 72}, {0.5f, 0.5f}};
            if (i % 3 == 2) {
                auto& t = o.add<UIText>();
                t.text = "たまご " + std::to_string(i);
                t.fontSize = 24;
            } else {
                o.add<UIImage>().color = {1.0f, 0.77f, 0.19f, 0.9f};
            }
        }
    }
    // An unrecorded first frame keeps one-time start-up work out of the recording and the timing.
    engine.runFrame();
    recorder.begin();
    engine.runFrame();
    recorder.end();
    const double baseline = clearPresentMs(off->device(), 200);
    const auto r0 = std::chrono::steady_clock::now();
    constexpr int kReplays = 100;
    for (int i = 0; i < kReplays; ++i) recorder.replay();
    const double bareMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count() / kReplays;
    // Timed by hand beside the library's own clock, because the ratios need the mean frame time as
    // a number here.
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) engine.runFrame();
    const double frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        double(state.iterations());
    state.counters["clear_present_ms"] = baseline;
    state.counters["ratio_to_clear_present"] = frameMs / baseline;
    // The same draw calls straight to the renderer: what the frame costs beyond its pixels.
    state.counters["bare_sdl_ms"] = bareMs;
    state.counters["ratio_to_bare_sdl"] = frameMs / bareMs;
}
// The product gives four runs, one for each pairing of turned and ui60.
BENCHMARK(BM_Frame300Sprites)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"turned", "ui60"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
