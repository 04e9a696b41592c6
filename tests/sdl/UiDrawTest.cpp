// Headless screenshots of the canvas and immediate-mode passes, checked pixel by pixel.
#include <gtest/gtest.h>

#include "engine/Files.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "platform/sdl/SdlFont.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago {
namespace {

using test::near;
using test::pixel;
using test::Rgb;

class GuiQuad : public Component {
  public:
    void onGui() override {
        Gui* gui = engine().service<Gui>();
        gui->rect({0, 0, 0.25f, 0.25f}, {0, 1, 0, 1});   // bottom-left corner
        gui->whiteRect({150, 0, 50, 50}, {0, 0, 1, 1});  // top-right corner, pixels from the top
    }
};

// A 200 x 200 screen with a black camera and a canvas whose reference is the screen (scale 1).
class UiDrawRig : public test::WorldRig {
  public:
    UiDrawRig()
        : WorldRig(200, 200), ui_(installUi(engine(), createSdlFontService())), gui_(installGui(engine())) {
        addCamera(1, {0, 0, 0, 1});
        canvas = &engine().createObject("Canvas");
        canvas->add<Canvas>().referenceResolution = {200, 200};
    }
    UIImage& image(SceneObject& parent, Vec2 pos, Vec2 size, Color color) {
        SceneObject& o = engine().createObject("Image", &parent);
        o.rect() = {{0.5f, 0.5f}, {0.5f, 0.5f}, pos, size, {0.5f, 0.5f}};
        UIImage& img = o.add<UIImage>();
        img.color = color;
        return img;
    }
    SceneObject* canvas;

  private:
    UiHandle ui_;
    GuiHandle gui_;
};

TEST(UiDraw, ImageFillsItsRectangleWithItsColourTimesTheGroupAlpha) {
    UiDrawRig rig;
    rig.image(*rig.canvas, {0, 0}, {100, 50}, {1, 0, 0, 1});
    Image f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 100, 100), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 55, 80), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 45, 100), {0, 0, 0}));  // left of x 50
    EXPECT_TRUE(near(pixel(f, 100, 70), {0, 0, 0}));  // above y 75

    rig.canvas->add<CanvasGroup>().alpha = 0.5f;
    f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 100, 100), {128, 0, 0}, 4));
}

TEST(UiDraw, SpriteImageShowsTheSpritesPixels) {
    UiDrawRig rig;
    UIImage& img = rig.image(*rig.canvas, {0, 0}, {80, 80}, {1, 1, 1, 1});
    img.sprite = rig.engine().graphics().createSprite(test::solid(8, 8, {20, 200, 90}));
    Image f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 100, 100), {20, 200, 90}));
    img.color = {1, 0, 1, 1};  // the tint multiplies
    f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 100, 100), {20, 0, 90}));
}

TEST(UiDraw, ScrollViewClipsItsContent) {
    UiDrawRig rig;
    SceneObject& view = rig.engine().createObject("View", rig.canvas);
    view.rect() = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60}, {0.5f, 0.5f}};
    view.add<ScrollRect>();
    rig.image(view, {0, 0}, {160, 160}, {1, 1, 0, 1});
    Image f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 100, 100), {255, 255, 0}));
    EXPECT_TRUE(near(pixel(f, 40, 100), {0, 0, 0}));  // the image reaches x 20, the view stops at 70
}

TEST(UiDraw, ImmediateModeQuadsUseNormalisedAndPixelCoordinates) {
    UiDrawRig rig;
    rig.engine().createObject("Gui").add<GuiQuad>();
    Image f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 10, 190), {0, 255, 0}));
    EXPECT_TRUE(near(pixel(f, 45, 155), {0, 255, 0}));
    EXPECT_TRUE(near(pixel(f, 10, 10), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 190, 10), {0, 0, 255}));
    EXPECT_TRUE(near(pixel(f, 190, 190), {0, 0, 0}));
    // The list is cleared after drawing: without the component, nothing is drawn.
    rig.engine().destroy(*rig.engine().find("Gui"));
    rig.frame();
    f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 10, 190), {0, 0, 0}));
}

TEST(UiDraw, TextDrawsGlyphsInsideItsRectangleInItsColour) {
    UiDrawRig rig;
    SceneObject& o = rig.engine().createObject("Label", rig.canvas);
    o.rect() = {{0, 1}, {0, 1}, {10, -10}, {180, 60}, {0, 1}};
    UIText& text = o.add<UIText>();
    text.text = "卵焼き";
    text.fontSize = 40;
    text.color = {1, 1, 1, 1};
    text.alignment = TextAlign::UpperLeft;
    Image f = rig.frame();
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const Rgb p = pixel(f, x, y);
            if (p.r < 128) continue;
            (x >= 10 && x < 190 && y >= 10 && y < 70 ? inside : outside)++;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

// The colours are baked into the cached string: a yellow text with a brown outline shows yellow glyph
// cores, brown pixels only around them (within the outline distance), and nothing of the white the
// glyphs are rendered in.
TEST(UiDraw, OutlinedTextShowsItsColourInsideAndTheOutlineAroundIt) {
    UiDrawRig rig;
    SceneObject& o = rig.engine().createObject("Label", rig.canvas);
    o.rect() = {{0, 1}, {0, 1}, {20, -20}, {160, 80}, {0, 1}};
    UIText& text = o.add<UIText>();
    text.text = "目玉";
    text.fontSize = 48;
    text.color = {1, 0.8f, 0, 1};
    text.outline = true;
    text.outlineColor = {0.4f, 0.2f, 0, 1};
    text.outlineDistance = 3;
    text.alignment = TextAlign::UpperLeft;
    Image f = rig.frame();
    int yellow = 0, brown = 0, white = 0, strayBrown = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const Rgb p = pixel(f, x, y);
            if (near(p, {255, 204, 0}, 6)) ++yellow;
            if (near(p, {102, 51, 0}, 6)) {
                ++brown;
                if (x < 20 - 4 || y < 20 - 4) ++strayBrown;
            }
            if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
        }
    EXPECT_GT(yellow, 150);
    EXPECT_GT(brown, 150);
    EXPECT_EQ(white, 0);
    EXPECT_EQ(strayBrown, 0);
}

// A canvas whose opaque plain backdrop fills the screen (a logo over the title) hides the world and the
// canvases before it: the first frame draws only it and decodes nothing beneath; the frames after get
// one hidden picture a pass ready each; once the backdrop fades, everything beneath draws again.
TEST(UiDraw, AnOpaqueFullScreenCanvasHidesWhatIsBeneathAndReadiesItsPictures) {
    UiDrawRig rig;
    Engine& engine = rig.engine();
    auto pictureFile = [&](const char* name, test::Rgb c) {
        const auto file = rig.dir() / name;
        auto png = engine.graphics().encodePng(test::solid(8, 8, c));
        EXPECT_TRUE(png && writeFileAtomically(file, *png));
        return engine.graphics().picture(file);
    };
    auto worldPicture = pictureFile("world.png", {255, 0, 0});
    auto canvasPicture = pictureFile("canvas.png", {0, 0, 255});
    ASSERT_TRUE(worldPicture && canvasPicture);
    SceneObject& w = engine.createObject("WorldSprite");
    w.setLocalScale({20, 20, 1});
    w.add<SpriteRenderer>().sprite = engine.graphics().createSprite(worldPicture, {0, 0, 8, 8}, {0.5f, 0.5f});
    rig.image(*rig.canvas, {0, 0}, {100, 100}, {1, 1, 1, 1}).sprite =
        engine.graphics().createSprite(canvasPicture, {0, 0, 8, 8}, {0.5f, 0.5f});
    SceneObject& logo = engine.createObject("Logo");
    auto& logoCanvas = logo.add<Canvas>();
    logoCanvas.referenceResolution = {200, 200};
    logoCanvas.sortOrder = 10;
    auto& group = logo.add<CanvasGroup>();
    SceneObject& backdrop = engine.createObject("Backdrop", &logo);
    backdrop.rect() = {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}};
    backdrop.add<UIImage>().color = {0, 1, 0, 1};

    Image f = rig.frame();
    EXPECT_TRUE(test::near(test::pixel(f, 100, 100), {0, 255, 0}));
    EXPECT_TRUE(worldPicture->pending()) << "nothing beneath is decoded for the first frame";
    EXPECT_TRUE(canvasPicture->pending());
    rig.frame();
    EXPECT_FALSE(worldPicture->pending()) << "the next frames ready what lies beneath, a picture a pass";
    EXPECT_FALSE(canvasPicture->pending());

    group.alpha = 0.5f;
    f = rig.frame();
    const test::Rgb mid = test::pixel(f, 100, 100);
    EXPECT_GT(mid.b, 60) << "the canvas beneath shows through the fading backdrop: " << mid;
    EXPECT_LT(mid.g, 200);
}

}  // namespace
}  // namespace tamago
