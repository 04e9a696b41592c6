// Screen fitting: the camera's visible area for screen shapes, the safe-area anchors of the panel
// fitters, the position corrections and the integer edge rectangle.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/world/Camera.h"
#include "game/shell/ScreenFitting.h"
#include "lib/core/EdgeRect.h"
#include "tests/game/FedPlatform.h"

namespace tamago {
namespace {

// A 640 by 960 area must always fit. Screens narrower than 2:3 keep the width at 640 and gain
// height, wider ones keep the height at 960 and gain width: 1536x2048 is 3:4, so 960 * 3 / 4 gives
// 720 wide. The orthographic size is the visible height over 200, so 960 gives 4.8.
TEST(MainCamera, VisibleAreaAndOrthographicSizeTable) {
    const struct {
        int w, h;
        float vw, vh, ortho;
    } cases[] = {
        {640, 960, 640, 960, 4.8f},
        {1080, 1920, 640, 640 * 1920 / 1080.0f, 640 * 1920 / 1080.0f / 200},
        {1536, 2048, 720, 960, 4.8f},
        {1125, 2436, 640, 640 * 2436 / 1125.0f, 640 * 2436 / 1125.0f / 200},
        {540, 960, 640, 640 * 960 / 540.0f, 640 * 960 / 540.0f / 200},
    };
    for (const auto& c : cases) {
        HeadlessPlatform platform(c.w, c.h);
        Engine engine(EngineConfig{}, &platform);
        SceneObject& o = engine.createObject("Main Camera");
        auto& camera = o.add<Camera>();
        auto& fit = o.add<MainCamera>();
        // The fit reaches both its own fields and the camera beside it on the same object, so one
        // frame has to run before either is read.
        engine.runFrame();
        EXPECT_NEAR(fit.virtualWidth, c.vw, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(fit.virtualHeight, c.vh, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(camera.orthographicSize, c.ortho, 1e-4) << c.w << "x" << c.h;
    }
    // Fit also works on a component that belongs to no engine or object: 640 * 1920 / 1080 is
    // about 1137.8, and over 200 that is 5.69.
    MainCamera phone;
    phone.Fit(1080, 1920);
    EXPECT_NEAR(phone.orthographicSize(), 5.69, 0.005);
}

// The safe area is x, y, width, height in pixels with y counted up from the bottom; min and max
// are the expected anchors as fractions of the screen.
struct BoundsCase {
    const char* name;
    int w, h;
    RectF safe;
    Vec2 min, max;
};

// Runs one fitter type over two panels, so a fitter that handled just the first target would fail.
// The optional setUp changes flags before the fitter applies.
template <class Fitter>
void checkBounds(const BoundsCase& c, const std::function<void(Fitter&)>& setUp = {}) {
    HeadlessPlatform platform(c.w, c.h);
    platform.setSafeArea(c.safe);
    Engine engine(EngineConfig{}, &platform);
    SceneObject& canvas = engine.createObject("Canvas");
    SceneObject& a = engine.createObject("A", &canvas);
    SceneObject& b = engine.createObject("B", &canvas);
    a.rect();
    b.rect();
    // The canvas stays inactive until targets and flags are set. No frame is run here, so the
    // checks rest on what the fitter does when the canvas is activated.
    canvas.setActive(false);
    auto& fitter = canvas.add<Fitter>();
    fitter.m_TargetPanels = {Ref<SceneObject>(&a), Ref<SceneObject>(&b)};
    if (setUp) setUp(fitter);
    canvas.setActive(true);  // applies on creation
    for (SceneObject* p : {&a, &b}) {
        EXPECT_NEAR(p->rect().anchorMin.x, c.min.x, 1e-4) << c.name;
        EXPECT_NEAR(p->rect().anchorMin.y, c.min.y, 1e-4) << c.name;
        EXPECT_NEAR(p->rect().anchorMax.x, c.max.x, 1e-4) << c.name;
        EXPECT_NEAR(p->rect().anchorMax.y, c.max.y, 1e-4) << c.name;
    }
}

TEST(SetCanvasBounds, AnchorsFollowTheSafeAreaTable) {
    // The notch phone: top and bottom insets only by default.
    checkBounds<SetCanvasBounds>(
        {"default notch", 1125, 2436, {0, 102, 1125, 2202}, {0, 0.0419f}, {1, 0.9458f}});
    // The right edge is 44 + 2348 = 2392 of 2436 pixels, and the vertical anchors stay at 0 and 1.
    checkBounds<SetCanvasBounds>(
        {"sideOnly", 2436, 1125, {44, 0, 2348, 1125}, {44 / 2436.f, 0}, {2392 / 2436.f, 1}},
        [](SetCanvasBounds& f) { f.sideOnly = true; });
    // With the default flag turned off both axes follow the safe area: x ends at 10 + 1100 = 1110,
    // y at 102 + 2202 = 2304.
    checkBounds<SetCanvasBounds>({"neither",
                                  1125,
                                  2436,
                                  {10, 102, 1100, 2202},
                                  {10 / 1125.f, 102 / 2436.f},
                                  {1110 / 1125.f, 2304 / 2436.f}},
                                 [](SetCanvasBounds& f) { f.topButtomOnly = false; });
    // The safe area has vertical insets too, yet y stays 0 to 1 even with the top and bottom flag
    // set.
    checkBounds<SetCanvasBounds_OnlyX>(
        {"only x", 2436, 1125, {44, 20, 2348, 1000}, {44 / 2436.f, 0}, {2392 / 2436.f, 1}},
        [](SetCanvasBounds_OnlyX& f) { f.topButtomOnly = true; });
    // Half of each side inset is applied: 44 / 2436 * 0.5 is 0.00903 on the left, and 1 minus the
    // same on the right.
    checkBounds<SetCanvasBounds_RateX>(
        {"rate x half", 2436, 1125, {44, 0, 2348, 1125}, {0.00903f, 0}, {0.99097f, 1}},
        [](SetCanvasBounds_RateX& f) { f.m_rateX = 0.5f; });
}

TEST(SetCanvasBounds, ScallYShrinksByTheInsetsAtEachChangeAndNotForAFullScreen) {
    HeadlessPlatform platform(1125, 2436);
    Engine engine(EngineConfig{}, &platform);
    SceneObject& canvas = engine.createObject("Canvas");
    SceneObject& panel = engine.createObject("Panel", &canvas);
    panel.rect();
    canvas.setActive(false);
    auto& fitter = canvas.add<SetCanvasBounds_ScallY>();
    fitter.m_TargetPanels = {Ref<SceneObject>(&panel)};
    canvas.setActive(true);
    EXPECT_FLOAT_EQ(panel.localScale().x, 1) << "full-screen safe area: no reduction";
    platform.setSafeArea({0, 102, 1125, 2202});
    engine.runFrame();
    // Bottom share plus top share: 0.0419 + 0.0542 is about 0.096, so both scale axes end near
    // 0.904.
    const float shrink = 102 / 2436.f + 1 - 2304 / 2436.f;
    EXPECT_NEAR(panel.localScale().x, 1 - shrink, 1e-5);
    EXPECT_NEAR(panel.localScale().y, 1 - shrink, 1e-5);
    // A second frame with the same safe area must not reduce the already reduced scale again.
    engine.runFrame();
    EXPECT_NEAR(panel.localScale().y, 1 - shrink, 1e-5) << "unchanged safe area: applied once";
}

TEST(SafeAreaCorrect, SetsThenAddsTheAnchoredPosition) {
    Engine engine(EngineConfig{}, nullptr);
    SceneObject& o = engine.createObject("Element");
    o.setActive(false);
    o.rect().anchoredPosition = {5, 5};
    auto& c = o.add<SafeAreaCorrect>();
    // Set replaces the scene's {5, 5} and add then shifts it: 10 + 1 and -20 + 2. In the reverse
    // order the add would be lost.
    c.m_UseSetPosition = true;
    c.m_SetPosition = {10, -20};
    c.m_UseAddPosition = true;
    c.m_AddPosition = {1, 2};
    o.setActive(true);
    EXPECT_EQ(o.rect().anchoredPosition, (Vec2{11, -18}));
}

// An element with a wide place: there on a screen at least that wide, back where the scene put it when
// the window turns narrow again (a resize), its scale left alone when the wide scale is 1.
TEST(WideScreenPlace, FollowsTheScreensWidthBothWays) {
    test::FedPlatform platform;  // 540 × 960 until the table resizes it
    Engine engine(EngineConfig{}, &platform);
    SceneObject& card = engine.createObject("Card");
    card.rect().anchoredPosition = {0, 68};
    auto& place = card.add<WideScreenPlace>();
    place.minAspect = 1.4f;
    place.wideAnchoredPosition = {-230, -30};
    place.wideScale = 1.3f;
    SceneObject& banner = engine.createObject("Banner");
    banner.rect().anchoredPosition = {0, -392};
    banner.setLocalScale({1.06f, 1.06f, 1});  // as its animation left it
    // wideScale keeps its default here, so the banner's 1.06 must survive every resize, while the
    // card switches between 1.3 and 1.
    auto& beside = banner.add<WideScreenPlace>();
    beside.minAspect = 1.4f;
    beside.wideAnchoredPosition = {470, -30};
    // One engine goes through the rows in order, so each row also tests the change from the row
    // before. 1320x950 is 1.39, just under minAspect, and 1400x1000 is exactly 1.4, which counts
    // as wide.
    const struct {
        int w, h;
        bool wide;
    } screens[] = {{540, 960, false},  {960, 600, true},   {1280, 1400, false},
                   {1320, 950, false}, {1400, 1000, true}, {540, 960, false}};
    for (const auto& s : screens) {
        platform.width = s.w;
        platform.height = s.h;
        engine.runFrame();
        const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
        EXPECT_EQ(card.rect().anchoredPosition, s.wide ? (Vec2{-230, -30}) : (Vec2{0, 68})) << at;
        EXPECT_FLOAT_EQ(card.localScale().x, s.wide ? 1.3f : 1.0f) << at;
        EXPECT_EQ(banner.rect().anchoredPosition, s.wide ? (Vec2{470, -30}) : (Vec2{0, -392})) << at;
        EXPECT_FLOAT_EQ(banner.localScale().x, 1.06f) << at;
    }
}

TEST(EdgeRect, WidthAndHeightFromTheEdges) {
    EdgeRect r;
    EXPECT_EQ(r.width(), 0);
    // The edges come as low x, low y, high x, high y: 110 - 10 is 100 and 70 - 20 is 50.
    r = {10, 20, 110, 70};
    EXPECT_EQ(r.width(), 100);
    EXPECT_EQ(r.height(), 50);
}

}  // namespace
}  // namespace tamago
