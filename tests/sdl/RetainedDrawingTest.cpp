// The window's recording device: an unchanged frame draws and presents nothing, a change is redrawn
// inside its rectangle only, and what the target then holds is the frame drawn whole; the game's own
// title and collection screens, drawn that way, stay the picture a whole redraw gives.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sdl/RetainedRenderDevice.h"
#include "tests/game/ScreenRig.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Stripes, so a copy drawn a pixel off or scaled wrongly shows.
Image stripes(int w, int h, Rgb a, Rgb b) {
    Image img = solid(w, h, a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 3 + y / 5) % 2) {
                uint8_t* p = img.at(x, y);
                p[0] = uint8_t(b.r), p[1] = uint8_t(b.g), p[2] = uint8_t(b.b);
            }
    return img;
}

::testing::AssertionResult samePicture(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.channels != b.channels)
        return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0, fx = -1, fy = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp(a.at(x, y), b.at(x, y), size_t(a.channels)) != 0 && differing++ == 0)
                fx = x, fy = y;
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << fx << "," << fy
                                         << "): " << pixel(a, fx, fy) << " against " << pixel(b, fx, fy);
}

// A world of a full-window background scaled up 2x, a small scaled sprite and a turned one, drawn through
// the recording device over the off-screen renderer (which keeps its picture, as the window's does).
struct RetainedWorld {
    RetainedWorld() : rig(200, 200), retained(rig.sdlDevice(), true) {
        rig.sdlDevice().setWindowShortcuts(true);
        rig.platform().setRenderer(&retained);
        rig.addCamera(1, {0.2f, 0.3f, 0.4f, 1});
        rig.addSprite("Back", stripes(100, 100, {250, 230, 200}, {120, 90, 60}), {0, 0}, nullptr, 50);
        egg =
            &rig.addSprite("Egg", stripes(16, 16, {255, 255, 255}, {90, 40, 40}), {0.3f, 0.3f}, nullptr, 70);
        turned = &rig.addSprite("Turned", stripes(30, 10, {10, 200, 10}, {0, 0, 0}), {-0.5f, -0.5f});
        turned->object().setRotation(30);
    }
    // A frame, presented as the window presents it (the headless platform presents nothing).
    void frame() {
        rig.engine().runFrame();
        retained.present();
    }
    WorldRig rig;
    RetainedRenderDevice retained;
    SpriteRenderer* egg = nullptr;
    SpriteRenderer* turned = nullptr;
};

TEST(RetainedDrawing, AnUnchangedFrameDrawsNothingAndTheFirstChangeRedrawsOnlyItsRectangle) {
    RetainedWorld w;
    w.frame();
    const auto first = w.retained.stats();
    EXPECT_EQ(first.presents, 1u);
    EXPECT_GT(first.commands, 0u);
    for (int i = 0; i < 3; ++i) w.frame();
    EXPECT_EQ(w.retained.stats().commands, first.commands) << "a static screen drew again";
    EXPECT_EQ(w.retained.stats().presents, 1u);
    EXPECT_EQ(w.retained.stats().unchanged, 3u);

    w.egg->object().setLocalPosition({0.35f, 0.3f, 0});
    w.frame();
    const auto moved = w.retained.stats();
    EXPECT_EQ(moved.presents, 2u);
    EXPECT_EQ(moved.partial, 1u);
    EXPECT_GT(moved.commands, first.commands);
    EXPECT_LT(moved.pixels - first.pixels, 200u * 200u / 8) << "more than the egg's rectangle was redrawn";
    const Image shown = w.rig.sdlDevice().readPixels();
    EXPECT_TRUE(samePicture(shown, w.retained.redrawShown()));
}

TEST(RetainedDrawing, EveryKindOfChangeLeavesTheFrameAWholeRedrawGives) {
    struct Case {
        const char* change;
        std::function<void(RetainedWorld&)> apply;
    };
    const Case cases[] = {
        {"a sprite moves",
         [](RetainedWorld& w) {
             w.egg->object().setLocalPosition({-0.2f, 0.1f, 0});
         }},
        {"a sprite fades",
         [](RetainedWorld& w) {
             w.egg->color = {1, 1, 1, 0.3f};
         }},
        {"a turned sprite turns under another",
         [](RetainedWorld& w) {
             w.turned->object().setLocalPosition({0.3f, 0.3f, 0});
             w.turned->object().setRotation(75);
         }},
        {"a sprite changes picture",
         [](RetainedWorld& w) {
             w.egg->sprite = w.rig.engine().graphics().createSprite(solid(12, 30, {200, 0, 0}));
         }},
        {"a sprite hides", [](RetainedWorld& w) { w.egg->object().setActive(false); }},
        {"the background changes colour",
         [](RetainedWorld& w) {
             Camera::main(w.rig.engine())->backgroundColor = {1, 0, 0, 1};
         }},
    };
    for (const Case& c : cases) {
        RetainedWorld w;
        w.frame();
        c.apply(w);
        w.frame();
        EXPECT_EQ(w.retained.stats().presents, 2u) << c.change;
        const Image shown = w.rig.sdlDevice().readPixels();
        EXPECT_TRUE(samePicture(shown, w.retained.redrawShown())) << c.change;
    }
}

TEST(RetainedDrawing, ALostPictureIsDrawnWholeAgain) {
    RetainedWorld w;
    w.frame();
    w.rig.sdlDevice().clear({0, 0, 0, 1});  // what an exposed window may show
    w.retained.invalidate();
    w.frame();
    EXPECT_EQ(w.retained.stats().presents, 2u);
    EXPECT_EQ(w.retained.stats().partial, 0u);
    EXPECT_TRUE(near(pixel(w.rig.sdlDevice().readPixels(), 1, 1), {250, 230, 200}, 40));
}

// The game's screens drawn through the recording device, as the window draws them.
class RetainedScreenRig : public ScreenRig {
  public:
    RetainedScreenRig() : ScreenRig(SystemLanguage::Japanese, 270, 480), retained(sdlDevice(), true) {
        sdlDevice().setWindowShortcuts(true);
        platform().setRenderer(&retained);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine().runFrame();
            retained.present();
        }
    }
    // Starts `scene` with the world drawn too, as the program draws it.
    void open(const std::string& scene) {
        start(scene, 0, {}, [this] { engine().addDrawPass(&world_); });
    }
    RetainedRenderDevice retained;

  private:
    WorldPass world_;
};

TEST(RetainedDrawing, TheTitleRedrawsOnlyItsMovingPartsAndShowsWhatAWholeRedrawShows) {
    RetainedScreenRig rig;
    rig.open("game_title");
    rig.frames(900);
    const auto before = rig.retained.stats();
    for (int i = 0; i < 4; ++i) {
        rig.frames(15);
        EXPECT_TRUE(samePicture(rig.sdlDevice().readPixels(), rig.retained.redrawShown()))
            << "frame " << rig.engine().frame();
    }
    const auto after = rig.retained.stats();
    const uint64_t frames = (after.presents + after.unchanged) - (before.presents + before.unchanged);
    EXPECT_EQ(frames, 60u);
    EXPECT_GT(after.partial - before.partial, 0u);
    // The egg bobs; the rest of the title stays put.
    EXPECT_LT(after.pixels - before.pixels, frames * 270 * 480 / 3);
}

TEST(RetainedDrawing, TheCollectionAtRestIsPresentedOnce) {
    RetainedScreenRig rig;
    rig.open("game_collection");
    rig.frames(240);
    const auto before = rig.retained.stats();
    rig.frames(30);
    const auto after = rig.retained.stats();
    EXPECT_EQ(after.commands, before.commands);
    EXPECT_EQ(after.unchanged - before.unchanged, 30u);
    EXPECT_TRUE(samePicture(rig.sdlDevice().readPixels(), rig.retained.redrawShown()));
}

}  // namespace
}  // namespace tamago::test
