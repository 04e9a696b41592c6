// The window's renderers draw the frame the headless renderer draws: SDL's software renderer drawing
// into a window (with the window's shortcuts and its recording device) always, and the accelerated
// renderer as well where one exists.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/world/SpriteRenderer.h"
#include "engine/world/World.h"
#include "platform/sdl/RetainedRenderDevice.h"
#include "platform/sdl/SdlWindowPlatform.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

constexpr int kW = 120, kH = 160;

// A camera over a background picture scaled to the whole frame, an opaque and a half-transparent
// sprite and a turned one: what the game's screens are made of.
Image sceneFrame(RenderDevice& device) {
    HeadlessPlatform platform(kW, kH);
    platform.setRenderer(&device);
    TempDir dir;
    Engine engine(EngineConfig{dir.path(), dir.path() / "data"}, &platform);
    WorldPass world;
    engine.addDrawPass(&world);
    addCamera(engine, 0.8f, {0.9f, 0.85f, 0.7f, 1});
    Image back = solid(60, 80, {250, 230, 200});
    for (int y = 30; y < 50; ++y)
        for (int x = 0; x < 60; ++x) back.at(x, y)[1] = 90;
    auto add = [&](const char* name, const Image& img, Vec2 at, float ppu,
                   float turn = 0) -> SpriteRenderer& {
        SceneObject& o = engine.createObject(name);
        o.setLocalPosition({at.x, at.y, 0});
        o.setRotation(turn);
        SpriteRenderer& r = o.add<SpriteRenderer>();
        r.sprite = engine.graphics().createSprite(img, {0.5f, 0.5f}, ppu, name);
        return r;
    };
    add("Back", back, {0, 0}, 50);
    add("Box", solid(30, 20, {40, 60, 160}), {-0.2f, 0.3f}, 100);
    add("Glass", solid(30, 30, {255, 255, 255}, 128), {0.1f, 0.1f}, 100);
    add("Turned", solid(40, 8, {20, 150, 20}), {0.0f, -0.4f}, 100, 25);
    engine.runFrame();
    return device.readPixels();
}

// Pixels further apart than `tolerance` in any channel.
int differing(const Image& a, const Image& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) n += !near(pixel(a, x, y), pixel(b, x, y), tolerance);
    return n;
}

class WindowRenderer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests' own driver draws windows in memory, in software only; a display, when there is
        // one, has the accelerated renderer too.
        const char* display = std::getenv("DISPLAY");
        if (display && *display) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        }
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // The frame drawn in a hidden window through `accelerated` or the software renderer; empty when
    // that renderer does not exist here.
    Image windowFrame(bool accelerated) {
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        if (!window) return {};
        Image frame;
        if (SDL_Renderer* renderer = createWindowRenderer(window, accelerated)) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer, &info);
            const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            if (software != accelerated) {
                SdlRenderDevice device(renderer);
                device.setWindowShortcuts(true);
                // Only the software renderer scales a background into a picture of its own.
                EXPECT_EQ(device.prescales(kW, kH), software);
                RetainedRenderDevice retained(device, software);
                if (device.width() == kW && device.height() == kH) frame = sceneFrame(retained);
            }
            SDL_DestroyRenderer(renderer);
        }
        SDL_DestroyWindow(window);
        return frame;
    }
};

TEST_F(WindowRenderer, TheSoftwareWindowDrawsTheHeadlessFrame) {
    auto offscreen = OffscreenRenderer::create(kW, kH);
    const Image headless = sceneFrame(offscreen->device());
    const Image window = windowFrame(false);
    ASSERT_FALSE(window.empty()) << "no software renderer for a window: " << SDL_GetError();
    // Replacing opaque pictures instead of blending them and prescaling the background differ from
    // the headless picture by rounding only.
    EXPECT_EQ(differing(window, headless, 3), 0);
}

TEST_F(WindowRenderer, TheAcceleratedRendererDrawsWhatTheSoftwareOneDraws) {
    const Image software = windowFrame(false);
    const Image accelerated = windowFrame(true);
    ASSERT_FALSE(software.empty());
    if (accelerated.empty()) return;  // none here: the software path alone is what windows use
    std::fprintf(stderr, "compared with the accelerated renderer\n");
    // Filtering differs along picture edges; the frame is the same.
    EXPECT_LE(differing(accelerated, software, 24), kW * kH / 100);
}

}  // namespace
}  // namespace tamago::test
