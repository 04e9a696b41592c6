// The graphics object: letterbox geometry, the logical-to-screen mapping with anchors and the mirror
// box, colours, and what actually lands on a headless screenshot.
#include <gtest/gtest.h>

#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"
#include "tests/common/Pixels.h"
#include "tests/lib/QabDrawRig.h"

namespace tamago {
namespace {

using G = QabLib_Graphics;
using test::near;
using test::pixel;
using test::Rgb;

// The scale is the smaller of width / 640 and height / 1136, so the whole logical screen fits and
// the other axis gets the margins. Screen sizes and origins are in logical units. For 1920 x 1080
// the scale is 1080 / 1136 and the width comes to 2019.56, stored as 2020. The origin is taken
// from the unrounded width: (2019.56 - 640) / 2 = 689.78, cut to 689, where the rounded width
// would have given 690.
TEST(QabGraphics, ResizeFitsTheLogicalScreenWithLetterboxMargins) {
    struct Case {
        int w, h;
        float scale;
        int orgX, orgY, screenW, screenH;
    } cases[] = {
        {1080, 1920, 1.6875f, 0, 0, 640, 1138},
        {1920, 1080, 1080.0f / 1136, 689, 0, 2020, 1136},
        {640, 1136, 1, 0, 0, 640, 1136},
        {640, 1536, 1, 0, 200, 640, 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        G g;
        g.fastInit(nullptr, {});
        // An origin is set beforehand so that the nowAddX check below shows init clearing what an
        // earlier call left behind.
        g.setOrigin(5, 5);
        g.init(c.w, c.h, 640, 1136);
        EXPECT_FLOAT_EQ(g.screenScale, c.scale);
        EXPECT_EQ(g.orgX, c.orgX);
        EXPECT_EQ(g.orgY, c.orgY);
        EXPECT_EQ(g.screenWidth, c.screenW);
        EXPECT_EQ(g.screenHeight, c.screenH);
        EXPECT_EQ(g.nowAddX, 0);
    }
}

TEST(QabGraphics, MappingAppliesScaleOffsetsAnchorsAndTheMirrorBox) {
    struct Case {
        const char* name;
        int32_t flag;
        bool group;
        RectF expected;
    } cases[] = {
        {"top-left", G::LEFT | G::TOP, false, {20, 40, 200, 100}},
        {"centred", G::HCENTER | G::VCENTER, false, {-80, -10, 200, 100}},
        {"right and centre combine", G::RIGHT | G::HCENTER, false, {-280, 40, 200, 100}},
        {"bottom-right", G::RIGHT | G::BOTTOM, false, {-180, -60, 200, 100}},
        {"flip outside a group moves nothing", G::HFLIP, false, {20, 40, 200, 100}},
        {"h-flip mirrors inside the group", G::HFLIP, true, {-20, 40, 200, 100}},
        {"v-flip mirrors inside the group", G::VFLIP, true, {20, 60, 200, 100}},
    };
    // The input is x 10, y 20, 100 x 50 at scale 2. Anchors are subtracted in logical units before
    // scaling: centred gives (10 - 50) * 2 = -80, and RIGHT with HCENTER takes off both 100 and
    // 50, giving -280. A flip mirrors the box inside the group: 100 - (10 + 100) = -10 gives x
    // -20, and 100 - (20 + 50) = 30 gives y 60.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G g;
        g.fastInit(nullptr, {});
        g.SetGUIView(0, 0, 2);
        if (c.group) g.setGroup(0, 0, 100, 100);
        EXPECT_EQ(g.GUIGetRect(10, 20, 100, 50, c.flag, 0), c.expected);
    }
    G g;
    g.fastInit(nullptr, {});
    g.SetGUIView(3, 4, 2);
    g.setTranslate(10, 0);
    // With a last argument of 1 the position is scaled but the size is not. The translation is
    // added in pixels after scaling, so x is 10 * 2 + 10 + 3 = 33 and y is 20 * 2 + 4 = 44.
    EXPECT_EQ(g.GUIGetRect(10, 20, 100, 50, G::LEFT, 1), (RectF{33, 44, 100, 50}))
        << "text sizes stay pixels";
    // The anchor also uses the unscaled pixel width: 33 - 100 = -67.
    EXPECT_EQ(g.GUIGetStringRect(10, 20, 100, 50, G::RIGHT), (RectF{-67, 44, 100, 50}));
    g.setGroup(0, 0, 100, 100);
    // The mirrored x is 100 - (10 + 20) = 70, then 70 * 2 plus the translation of 10 and the view
    // offset of 3 makes 153. The flip is done in logical units, before either offset is added.
    EXPECT_EQ(g.GUIGetRect(10, 0, 20, 10, G::HFLIP), (RectF{10 + 3 + 70 * 2, 4, 40, 20}))
        << "x 10 w 20 lands at 70";
}

TEST(QabGraphics, PackedColoursReadTheTopByteUnsigned) {
    G g;
    // The packed layout is alpha, red, green, blue from the top byte down, while nowColor holds
    // red, green, blue, alpha. A top byte of 0x80 has its sign bit set, so a signed shift would
    // give -128 instead of 128.
    g.setColor(0x80FF0000u);
    EXPECT_EQ(g.nowColor, (std::array<int32_t, 4>{255, 0, 0, 128}));
    EXPECT_EQ(G::getColorOfRGB(1, 2, 3), 0xFF010203u);
    EXPECT_EQ(G::getColorOfRGBA(1, 2, 3, 4), 0x04010203u);
    g.setColor(10, 20, 30);
    EXPECT_EQ(g.nowColor[3], 128) << "three-part setColor keeps alpha";
    g.setAlpha(50);
    g.SetGUIView(0, 0, 1.5f);
    // The width is set by hand because init is not called here and the font size depends on it:
    // 1.5 * 640 * 24 / 500 = 46.08, cut to 46.
    g.baseWidth = 640;
    g.setFont(24);
    g.drawString("x", 0, 0, 0);
    EXPECT_EQ(g.myGUIStyle.fontSize, 46) << "scale 1.5 x width 640 x size 24 / 500";
    EXPECT_NEAR(g.myGUIStyle.color.r, 10 / 255.0f, 1e-6) << "text takes the colour, not the filter";
    QabLib_Image image;  // no texture: nothing to draw, alpha untouched
    g.drawAlphaImage(&image, 0, 0, 0, 128);
    EXPECT_EQ(g.nowColor[3], 50);
}

// A 4 x 2 picture: red on the left half, blue on the right; the top row brighter than the bottom.
Image quadrants() {
    // Colour tells left from right and brightness tells top from bottom, so the four corners all
    // differ and a probe at two opposite corners can identify each flip.
    Image img = Image::blank(4, 2, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = img.at(x, y);
            const uint8_t v = y == 0 ? 250 : 120;
            p[0] = x < 2 ? v : 0, p[1] = 0, p[2] = x < 2 ? 0 : v, p[3] = 255;
        }
    return img;
}

TEST(QabGraphicsDraw, ShapesLandWhereTheLogicalSpaceSays) {
    // 200 x 400 pixels over a 100 x 200 logical screen: scale 2, no margins.
    test::QabDrawRig rig(200, 400, 100, 200);
    rig.host().onDraw = [](G& g) {
        g.setColor(255, 0, 0);
        g.fillRect(10, 20, 30, 40);  // pixels x 20-80, y 40-120
        g.setColor(0, 255, 0);
        g.drawRect(50, 100, 20, 20);  // outline of (51, 101)-(69, 119): pixels 102-138 by 202-238
        g.setColor(0, 0, 255);
        // The slanted side runs from (0, 150) to (40, 190), so points with y above 150 + x in
        // value are inside. Pixel (5, 370) is logical (2.5, 185), well past 152.5; pixel (70, 310)
        // is (35, 155), short of 185.
        g.drawTraiangles(0, 190, 40, 190, 0, 150);
    };
    const Image f = rig.frame();
    // Probes sit a pixel or two to either side of an edge, so a shift of one logical unit, which
    // is 2 pixels, shows up as a wrong colour.
    EXPECT_TRUE(near(pixel(f, 21, 41), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 78, 118), {255, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 18, 60), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 82, 60), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 50, 122), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(f, 102, 220), {0, 255, 0})) << "left side of the outline";
    EXPECT_TRUE(near(pixel(f, 120, 202), {0, 255, 0})) << "top side";
    EXPECT_TRUE(near(pixel(f, 138, 220), {0, 255, 0})) << "right side";
    EXPECT_TRUE(near(pixel(f, 120, 238), {0, 255, 0})) << "bottom side";
    EXPECT_TRUE(near(pixel(f, 120, 220), {0, 0, 0})) << "the outline is hollow";
    EXPECT_TRUE(near(pixel(f, 100, 220), {0, 0, 0})) << "inset by one unit";
    EXPECT_TRUE(near(pixel(f, 5, 370), {0, 0, 255}));
    EXPECT_TRUE(near(pixel(f, 70, 310), {0, 0, 0})) << "above the triangle's slope";
}

TEST(QabGraphicsDraw, WideScreenCentresTheBaseAreaAndFillAllCoversTheMargins) {
    // 400 x 400 over 100 x 200: scale 2, the base area is pixels 100-300, orgX 50 logical units.
    test::QabDrawRig rig(400, 400, 100, 200);
    // Height limits the scale to 400 / 200 = 2. The base area is then 200 pixels wide and leaves
    // 100 pixels, or 50 units, on each side. Logical x 0 is therefore pixel 100, and x -50 is the
    // left edge of the window.
    rig.host().onDraw = [](G& g) {
        EXPECT_EQ(g.orgX, 50);
        g.setColor(40, 40, 40);
        g.fillAll();
        g.setColor(255, 255, 0);
        g.fillRect(0, 0, 10, 10);
        g.fillRect(-50, 190, 10, 10);  // inside the left margin
    };
    const Image f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 1, 1), {40, 40, 40}));
    EXPECT_TRUE(near(pixel(f, 398, 398), {40, 40, 40}));
    EXPECT_TRUE(near(pixel(f, 101, 1), {255, 255, 0}));
    EXPECT_TRUE(near(pixel(f, 98, 1), {40, 40, 40}));
    EXPECT_TRUE(near(pixel(f, 2, 390), {255, 255, 0}));
    // fillAll paints the margins too, so black at pixel (50, 200) can come only from blinds drawn
    // over the scene.
    rig.host().blindMargins = true;
    rig.host().onDraw = [](G& g) {
        g.setColor(200, 200, 200);
        g.fillAll();
    };
    const Image b = rig.frame();
    EXPECT_TRUE(near(pixel(b, 50, 200), {0, 0, 0})) << "the blinds cover the margins";
    EXPECT_TRUE(near(pixel(b, 200, 200), {200, 200, 200}));
}

TEST(QabGraphicsDraw, ImagesFollowAnchorsFlipsRegionsAndAlpha) {
    struct Case {
        const char* name;
        int32_t flag;
        Rgb topLeft, bottomRight;  // colours seen at the two corners of the drawn 40 x 20 pixel box
    } cases[] = {
        {"plain", G::LEFT, {250, 0, 0}, {0, 0, 120}},
        {"h-flip", G::HFLIP, {0, 0, 250}, {120, 0, 0}},
        {"v-flip", G::VFLIP, {120, 0, 0}, {0, 0, 250}},
        {"both", G::HFLIP | G::VFLIP, {0, 0, 120}, {250, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::QabDrawRig rig(200, 200, 100, 100);
        std::shared_ptr<QabLib_Image> image;
        rig.host().onDraw = [&](G& g) {
            // The upload happens on the first draw and the pointer is kept, so later frames reuse
            // the same texture.
            if (!image) image = std::make_shared<QabLib_Image>(rig.engine().graphics().upload(quadrants()));
            // Anchored at its centre on (50, 50) and scaled 5x: pixels 80-120 by 90-110.
            g.drawScaleImage(image.get(), 50, 50, 20, 10, c.flag | G::HCENTER | G::VCENTER);
        };
        const Image f = rig.frame();
        // Each source pixel covers 10 x 10 screen pixels, so a probe 2 pixels in from a corner
        // stays well inside one colour. The probes at 78 and 88 lie just outside the box and catch
        // a wrong anchor or size.
        EXPECT_TRUE(near(pixel(f, 82, 92), c.topLeft, 6));
        EXPECT_TRUE(near(pixel(f, 118, 108), c.bottomRight, 6));
        EXPECT_TRUE(near(pixel(f, 78, 100), {0, 0, 0}));
        EXPECT_TRUE(near(pixel(f, 100, 88), {0, 0, 0}));
    }

    test::QabDrawRig rig(200, 200, 100, 100);
    std::shared_ptr<QabLib_Image> image;
    rig.host().onDraw = [&](G& g) {
        if (!image) image = std::make_shared<QabLib_Image>(rig.engine().graphics().upload(quadrants()));
        // The source rectangle is in image pixels and the target in logical units, so 2 x 1 image
        // pixels cover 4 x 2 screen pixels here. That is why pixels (5, 1) and (1, 2) must stay
        // black.
        g.drawRegion(image.get(), 2, 0, 2, 1, 0, 0, G::LEFT);  // the top-right quarter: bright blue
        g.drawAlphaImage(image.get(), 50, 50, G::LEFT, 128);   // half-transparent over black
        g.drawRelativeScaleRegion(image.get(), 0, 1, 2, 1, 20, 80, G::LEFT, 10, 80, 5);
    };
    const Image f = rig.frame();
    EXPECT_TRUE(near(pixel(f, 1, 1), {0, 0, 250}, 6));
    EXPECT_TRUE(near(pixel(f, 5, 1), {0, 0, 0})) << "region is 2 x 1 units";
    EXPECT_TRUE(near(pixel(f, 1, 2), {0, 0, 0}));
    // The top-left source pixel is red 250, and 250 * 128 / 255 over black is about 125.
    EXPECT_TRUE(near(pixel(f, 100, 100), {125, 0, 0}, 4)) << "drawn at alpha 128";
    // Scaled 5x about (10, 80): the 2 x 1 region from (20, 80) lands at (60, 80) size 10 x 5.
    EXPECT_TRUE(near(pixel(f, 122, 162), {120, 0, 0}, 6));
    EXPECT_TRUE(near(pixel(f, 118, 162), {0, 0, 0}));
    // The image object outlives its texture. Since the pointer is still set, the callback does not
    // upload again, and all three draw calls run on an image with no texture.
    image->release();
    const Image empty = rig.frame();
    EXPECT_TRUE(near(pixel(empty, 1, 1), {0, 0, 0})) << "a released image draws nothing";
}

TEST(QabGraphicsDraw, TextIsSizedFromTheLogicalWidthAndAnchored) {
    test::QabDrawRig rig(300, 300, 200, 200);  // scale 1.5
    RectF box;
    int size = 0;
    rig.host().onDraw = [&](G& g) {
        g.setColor(255, 255, 255);
        g.setFont(24);
        g.drawString("Tamago", 100, 100, G::HCENTER | G::VCENTER);
        size = g.myGUIStyle.fontSize;
        // The measured string size is already in pixels, hence the last argument of 1; scaling it
        // again would make the box half as large again as the text.
        box = g.GUIGetRect(100, 100, float(g.stringWidth("Tamago")), float(g.stringHeight("Tamago")),
                           G::HCENTER | G::VCENTER, 1);
    };
    const Image f = rig.frame();
    // 1.5 * 200 * 24 / 500 = 14.4, cut to 14. This is checked before the skip because it holds
    // even where no font is installed.
    EXPECT_EQ(size, int(1.5f * 200 * 24 / 500));
    if (box.w <= 0) GTEST_SKIP() << "no fonts on this machine";
    EXPECT_NEAR(box.x + box.w / 2, 150, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            if (pixel(f, x, y).r < 128) continue;
            // The one-pixel slack allows for glyph edges that fall between whole pixels.
            const bool in =
                x >= box.x - 1 && x <= box.x + box.w + 1 && y >= box.y - 1 && y <= box.y + box.h + 1;
            (in ? inside : outside) += 1;
        }
    // A minimum of lit pixels is needed, because a blank screenshot would also pass the check that
    // nothing lies outside.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST(QabHost, ClicksArriveInLogicalUnitsBeforeThePartsRun) {
    // 400 x 400 window over 100 x 200: scale 2, base area from pixel x 100. A tap at window (130, 60) is
    // logical (15, 30); a press held for 60 frames is a hold, not a click.
    test::QabDrawRig rig(400, 400, 100, 200,
                         "at 2 tap 130 60\n"
                         "at 10 press 130 60\n"
                         "at 70 release 130 60\n"
                         "at 80 press 130 60\n"
                         "at 81 move 300 60\n"
                         "at 82 release 300 60\n");
    // Window x 130 is 130 / 2 - 50 = 15 in logical units, inside the 10-20 range being tested. The
    // tap of frame 2 is reported in frame 3. The long press adds neither a click nor a push on
    // release, and the last press, dragged 170 pixels or 85 units before it lifts, counts as a
    // flick alone.
    std::vector<int> clicks, pushes, holds, flicks;
    rig.host().onUpdate = [&](QabLib_Host& h) {
        QabLib_GSystem& gs = h.gSys();
        const int frame = int(h.engine().frame());
        if (gs.checkClickRect(10, 25, 10, 10)) clicks.push_back(frame);
        if (gs.checkPushRect(10, 25, 10, 10)) pushes.push_back(frame);
        // The hold is true over many frames, so it is sampled at frame 40, midway through the
        // press that lasts from 10 to 70.
        if (gs.checkStartRect(10, 25, 10, 10) && frame == 40) holds.push_back(frame);
        if (gs.ppFlicked[0]) flicks.push_back(frame);
    };
    for (int i = 0; i < 90; ++i) rig.engine().runFrame();
    EXPECT_EQ(clicks, (std::vector<int>{3}));
    EXPECT_EQ(pushes, (std::vector<int>{3}));
    EXPECT_EQ(holds, (std::vector<int>{40}));
    EXPECT_EQ(flicks, (std::vector<int>{82}));
    EXPECT_EQ(rig.gs().ppClickX[0], 15);
    EXPECT_EQ(rig.gs().ppClickY[0], 30);
}

TEST(QabHost, FingersTakeSlotsOfTheirOwnAndAPauseCancelsThem) {
    // 200 x 200 over 100 x 100: logical = pixels / 2, y counted from the top (engine y from the bottom).
    test::QabDrawRig rig(200, 200, 100, 100);
    using T = InputEvent::Type;
    // Logical (10, 10) becomes engine pixel (20, 180), because the engine counts y upwards from
    // the bottom.
    auto at = [](float x, float y) { return Vec2{x * 2, 200 - y * 2}; };
    auto& ev = rig.platform().events;
    ev[2] = {{T::TouchDown, at(10, 10), 7},
             {T::PointerDown, at(10, 10), 7},  // the primary finger, twice
             {T::TouchDown, at(60, 60), 8}};
    ev[3] = {{T::TouchUp, at(10, 10), 7}, {T::PointerUp, at(10, 10), 7}};
    ev[4] = {{T::TouchDown, at(80, 20), 9}, {T::TouchUp, at(80, 20), 9}};  // down and up within one frame
    rig.platform().appEvents[6] = {AppEvent::Pause};
    ev[8] = {{T::TouchUp, at(60, 60), 8}};  // the cancelled finger lifts: no release, no click
    ev[9] = {{T::TouchDown, at(60, 60), 8}};
    struct Seen {
        int held = 0;
        bool clickA = false, clickC = false, holdB = false, pushB = false;
    };
    std::vector<Seen> frames;
    // The first frame run is number 1, so frames[n] shows the result of the events listed under n
    // + 1: the touches of ev[2] are seen in frames[1], and the pause at 6 takes effect in time for
    // frames[6].
    rig.host().onUpdate = [&](QabLib_Host& h) {
        QabLib_GSystem& gs = h.gSys();
        Seen s;
        // A slot in use gives a value of 0 or more, so this counts the fingers currently held.
        for (int i = 0; i < 5; ++i) s.held += gs.getMTouch(i) >= 0;
        s.clickA = gs.checkClickRect(5, 5, 10, 10);
        s.clickC = gs.checkClickRect(75, 15, 10, 10);
        s.holdB = gs.checkStartRect(55, 55, 10, 10);
        s.pushB = gs.checkPushRect(55, 55, 10, 10) || gs.checkClickRect(55, 55, 10, 10);
        frames.push_back(s);
    };
    for (int i = 0; i < 9; ++i) rig.engine().runFrame();
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames[1].held, 2) << "two fingers, two slots: the primary finger's pointer copy takes none";
    EXPECT_TRUE(frames[1].holdB);
    EXPECT_TRUE(frames[2].clickA);
    EXPECT_EQ(frames[2].held, 1);
    EXPECT_TRUE(frames[3].clickC) << "a touch that began and ended in one frame still clicks";
    EXPECT_FALSE(frames[3].clickA) << "a click shows for one frame";
    EXPECT_TRUE(frames[4].holdB);
    EXPECT_EQ(frames[6].held, 0) << "going to the background cancels the finger still down";
    EXPECT_FALSE(frames[6].holdB);
    EXPECT_FALSE(frames[7].pushB) << "lifting a cancelled finger counts for nothing";
    EXPECT_TRUE(frames[8].holdB) << "the same id pressed again is a new touch";
}

TEST(QabHost, UsesTheAppsSystemObjectWhenOneIsPublished) {
    test::QabDrawRig rig(100, 100, 100, 100);
    QabLib_GSystem app(rig.engine());
    // The service is a raw pointer to a local object. It must be withdrawn, and the second host
    // that refers to it destroyed, before this test returns; the frame run at the end lets the
    // removal go through while app still exists.
    rig.engine().setService<QabLib_GSystem>(&app);
    SceneObject& o = rig.engine().createObject("Second");
    auto& host = o.add<test::LambdaHost>();
    EXPECT_EQ(&host.gSys(), &app);
    EXPECT_TRUE(app.isEnableTouch) << "initialised for touch";
    EXPECT_NE(&rig.host().gSys(), &app) << "the first host, made before, keeps its own";
    rig.engine().setService<QabLib_GSystem>(nullptr);
    rig.engine().destroy(o);
    rig.engine().runFrame();
}

TEST(QabHost, DebugRectanglesAreOutlinedInTheirColours) {
    test::QabDrawRig rig(200, 200, 100, 100);
    rig.host().debugRects = true;
    // Testing a rectangle is enough to have it outlined when debugRects is on, so nothing in this
    // test draws it directly.
    rig.host().onUpdate = [](QabLib_Host& h) { h.gSys().checkClickRect(10, 10, 40, 40); };
    const Image f = rig.frame();
    // The outline colour (255, 60, 60) is blended at alpha 196 over black, giving 196 and 60 * 196
    // / 255 = 46. The outline is inset by one unit, so its left side is at logical x 11, pixel 22.
    const Rgb red{255 * 196 / 255, 60 * 196 / 255, 60 * 196 / 255};
    EXPECT_TRUE(near(pixel(f, 22, 60), red, 6)) << "the left side of the inset outline";
    EXPECT_TRUE(near(pixel(f, 60, 60), {0, 0, 0}));
    // The count has to return to 0 each frame, or rectangles from earlier frames would pile up and
    // be drawn again.
    EXPECT_EQ(rig.gs().drRectNumber, 0) << "reset after drawing";
}

}  // namespace
}  // namespace tamago
