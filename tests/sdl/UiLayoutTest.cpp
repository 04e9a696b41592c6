// Canvas scaling and rect-transform layout on common screen shapes; native image size; text measuring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "platform/sdl/SdlFont.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago {
namespace {

// Checks canvas scaling, anchored rectangles, native image size and text measuring, mostly against
// figures worked out by hand. The layout tests create an engine without a platform and pass the
// screen size to each query, so no window is involved. The text tests use the SDL font service
// directly, without an engine, and compare sizes by ratio because exact glyph widths depend on the
// installed font. The last test cuts small font files of its own to find out which face the
// service picked.
struct ScaleCase {
    int w, h;
    float match;
    float scale;  // worked out by hand from 2^lerp(log2(w/640), log2(h/1136), match)
};

class CanvasScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Match 0 follows the width alone: 1080 / 640 = 1.6875 for both 1920 and 2340 high screens. Match
// 1 follows the height alone: 2340 / 1136 = 2.059859. Match 0.5 is the geometric mean of the two,
// sqrt(1.6875 × 2.059859) = 1.864407.
TEST_P(CanvasScaleTest, ScaleAndAnchoredRectangles) {
    const ScaleCase c = GetParam();
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " match " << c.match);
    test::TempDir dir;
    Engine engine(EngineConfig{dir.path(), dir.path() / "data"}, nullptr);
    SceneObject& root = engine.createObject("Canvas");
    Canvas& canvas = root.add<Canvas>();
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFactor(float(c.w), float(c.h)), c.scale, 1e-3);

    // Top-left corner element: 20 units in, 30 down, 100 x 50.
    SceneObject& corner = engine.createObject("Corner", &root);
    // Both anchor and pivot are the top-left corner, so the position is that corner's offset, with
    // y negative going down. The lower edge lies 30 + 50 = 80 units below the top of the screen.
    corner.rect() = {{0, 1}, {0, 1}, {20, -30}, {100, 50}, {0, 1}};
    // Stretched panel with a 20-unit margin all round.
    SceneObject& panel = engine.createObject("Panel", &root);
    // With stretched anchors the size is added to the parent's, so -40 around a central pivot
    // takes 20 units off each side.
    panel.rect() = {{0, 0}, {1, 1}, {0, 0}, {-40, -40}, {0.5f, 0.5f}};
    // Bottom-centre child of the panel, 200 x 80, raised by 10.
    SceneObject& foot = engine.createObject("Foot", &panel);
    // Anchored to the panel, not the screen: the panel's own 20 unit margin plus 10 puts its lower
    // edge 30 units up.
    foot.rect() = {{0.5f, 0}, {0.5f, 0}, {0, 10}, {200, 80}, {0.5f, 0}};

    // The expected rectangles use the table's scale, not the canvas's answer, so a wrong scale
    // cannot cancel itself out.
    const float s = c.scale, W = float(c.w), H = float(c.h);
    auto near = [](RectF a, RectF b) {
        return std::abs(a.x - b.x) < 0.05f && std::abs(a.y - b.y) < 0.05f && std::abs(a.w - b.w) < 0.05f &&
               std::abs(a.h - b.h) < 0.05f;
    };
    auto show = [](RectF r) { return ::testing::PrintToString(std::vector<float>{r.x, r.y, r.w, r.h}); };
    // Screen rectangles have their origin at the bottom left, hence H - 80 * s. At 1080 x 1920
    // with match 0 this is x 33.75, y 1785, 168.75 wide and 84.375 high.
    const RectF wantCorner{20 * s, H - 80 * s, 100 * s, 50 * s};
    const RectF wantPanel{20 * s, 20 * s, W - 40 * s, H - 40 * s};
    const RectF wantFoot{W / 2 - 100 * s, 30 * s, 200 * s, 80 * s};
    auto gotCorner = screenRect(corner, c.w, c.h), gotPanel = screenRect(panel, c.w, c.h),
         gotFoot = screenRect(foot, c.w, c.h);
    // Each result is optional and is dereferenced below, so the test has to stop here if one is
    // empty.
    ASSERT_TRUE(gotCorner && gotPanel && gotFoot);
    EXPECT_TRUE(near(*gotCorner, wantCorner)) << show(*gotCorner) << " want " << show(wantCorner);
    EXPECT_TRUE(near(*gotPanel, wantPanel)) << show(*gotPanel) << " want " << show(wantPanel);
    EXPECT_TRUE(near(*gotFoot, wantFoot)) << show(*gotFoot) << " want " << show(wantFoot);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaleTest,
                         ::testing::Values(ScaleCase{640, 1136, 0, 1.0f}, ScaleCase{1080, 1920, 0, 1.6875f},
                                           ScaleCase{1080, 2340, 0, 1.6875f}, ScaleCase{1536, 2048, 0, 2.4f},
                                           ScaleCase{640, 1136, 1, 1.0f}, ScaleCase{1080, 1920, 1, 1.690141f},
                                           ScaleCase{1080, 2340, 1, 2.059859f},
                                           ScaleCase{1536, 2048, 1, 1.802817f},
                                           ScaleCase{1080, 2340, 0.5f, 1.864407f},
                                           ScaleCase{1536, 2048, 0.5f, 2.080087f}));

TEST(UiLayout, ObjectOutsideACanvasHasNoScreenRectangle) {
    test::TempDir dir;
    Engine engine(EngineConfig{dir.path(), dir.path() / "data"}, nullptr);
    SceneObject& loose = engine.createObject("Loose");
    loose.rect();
    // The object has a rect but no Canvas above it, which leaves no scale to work with, so the
    // result is empty instead of a guessed rectangle.
    EXPECT_FALSE(screenRect(loose, 640, 1136).has_value());
}

TEST(UiImage, NativeSizeIsTheSpritesPixelSizeAtOneHundredPixelsPerUnit) {
    test::TempDir dir;
    Engine engine(EngineConfig{dir.path(), dir.path() / "data"}, nullptr);
    SceneObject& o = engine.createObject("Picture");
    UIImage& img = o.add<UIImage>();
    img.sprite = engine.graphics().createSprite(Image::blank(64, 32), {0.5f, 0.5f}, 100);
    img.setNativeSize();
    // Native size is pixels × 100 / pixels per unit: 64 × 100 / 100 = 64 and 32 × 100 / 100 = 32.
    EXPECT_EQ(o.rect().sizeDelta, (Vec2{64, 32}));
    // A sprite made at 200 pixels per unit shows at half its pixel size.
    img.sprite = engine.graphics().createSprite(Image::blank(64, 32), {0.5f, 0.5f}, 200);
    img.setNativeSize();
    EXPECT_EQ(o.rect().sizeDelta, (Vec2{32, 16}));
}

class TextMeasureTest : public ::testing::Test {
  protected:
    // A wrap width of 0 means no limit, so by default only line breaks in the text start a new
    // line.
    Vec2 measure(std::string_view text, int size, int wrap = 0, FontFace face = FontFace::Japanese) {
        TextLayoutRequest r;
        r.text = text;
        r.size = size;
        r.wrapWidth = wrap;
        r.face = face;
        return fonts->measure(r);
    }
    // GoogleTest builds a new fixture for each test, so no test sees text that another has already
    // measured.
    std::unique_ptr<FontService> fonts = createSdlFontService();
};

TEST_F(TextMeasureTest, WidthGrowsWithTheStringAndTheSize) {
    const Vec2 one = measure("卵", 32), three = measure("卵焼き", 32), big = measure("卵焼き", 64);
    // Stops the test when no usable font is found, since the ratios below would say nothing.
    ASSERT_GT(one.x, 0) << "the CJK font was not found";
    // Three full-width characters should be about three times as wide as one, and double the size
    // about twice as large. The limits 2.5 and 1.8 leave room for rounding.
    EXPECT_GT(three.x, one.x * 2.5f);
    EXPECT_GT(big.x, three.x * 1.8f);
    EXPECT_GT(big.y, three.y * 1.8f);
    EXPECT_GT(measure("繁體中文", 32, 0, FontFace::TraditionalChinese).x, 0);
}

TEST_F(TextMeasureTest, LineBreaksAndWrappingStayInsideTheWidth) {
    const Vec2 line = measure("たまごやき", 32);
    const Vec2 twoLines = measure("たまご\nやき", 32);
    // Two lines need not be exactly twice as high as one, so 1.5 is enough to prove a second line.
    EXPECT_GT(twoLines.y, line.y * 1.5f);
    EXPECT_LT(twoLines.x, line.x);

    const std::string longText = "たまごをわって、フライパンでやさしくまぜながらやきます。";
    const Vec2 unwrapped = measure(longText, 32);
    // The sentence holds no spaces, so it fits into 200 pixels only if lines may break between
    // characters. More than 2.5 line heights means at least three lines.
    const Vec2 wrapped = measure(longText, 32, 200);
    EXPECT_GT(unwrapped.x, 200);
    EXPECT_LE(wrapped.x, 200);
    EXPECT_GT(wrapped.y, line.y * 2.5f);

    const Vec2 words = measure("scrambled eggs on toast", 32, 150);
    EXPECT_LE(words.x, 150);
    EXPECT_GT(words.y, line.y * 1.5f);
}

// Measuring and drawing have to agree to the pixel, because a caller may reserve space from the
// measurement before the picture exists.
TEST_F(TextMeasureTest, RenderedPictureHasTheMeasuredSizeAndWhiteGlyphs) {
    TextLayoutRequest r;
    r.text = "目玉焼き";
    r.size = 40;
    const Vec2 size = fonts->measure(r);
    auto img = fonts->render(r);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, int(size.x));
    EXPECT_EQ(img->height, int(size.y));
    int inked = 0;
    // Ink is counted by alpha, the fourth channel, and must cover more than a twentieth of the
    // picture. A picture of the right size with nothing drawn in it would fail.
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (img->at(x, y)[3] > 128) ++inked;
    EXPECT_GT(inked, img->width * img->height / 20);
    EXPECT_FALSE(fonts->render(TextLayoutRequest{"", 40}).has_value());
}

// The package's faces come from the program's own font folder before the system's: a face there named
// as the family is drawn with, one of another family is passed over.
TEST(FontFolderTest, AFaceInTheFolderComesBeforeTheSystemsWhenItIsTheFamilys) {
    test::TempDir dir;
    const std::string collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    // The collection's face number 0 is the JP family's, 3 the TC family's; cut to "A" alone.
    auto cut = [&](const char* folder, int number) {
        std::filesystem::create_directories(dir.path() / folder);
        // Both cuts are saved under the same JP file name, each in its own folder. The TC cut thus
        // carries a name that does not match its family, which is what the last case needs.
        const std::string command = "/usr/bin/python3 -m fontTools.subset " + collection +
                                    " --font-number=" + std::to_string(number) + " --text=A --output-file=" +
                                    (dir.path() / folder / "NotoSansCJKjp-Regular.otf").string();
        return std::system(command.c_str()) == 0;
    };
    // Needs Python with fontTools and the Noto CJK collection at the path above; without them the
    // test fails here, before any face is compared.
    ASSERT_TRUE(cut("jp", 0) && cut("tc", 3)) << "fontTools cut no face";
    // Counts the pixels with any alpha at all. It returns 0 both when render() gives no picture
    // and when the picture is fully transparent.
    auto ink = [](FontService& fonts, std::string_view text) {
        TextLayoutRequest r;
        r.text = text;
        r.size = 32;
        int covered = 0;
        if (auto img = fonts.render(r))
            for (int y = 0; y < img->height; ++y)
                for (int x = 0; x < img->width; ++x) covered += img->at(x, y)[3] > 0;
        return covered;
    };
    struct Case {
        const char* what;
        std::filesystem::path folder;
        // The cut faces contain only "A", so this character tells the sources apart: it can be
        // drawn only when the system's full face is in use.
        bool kana;  // "あ" is drawn: the system's face
    };
    const Case cases[] = {
        {"no folder", {}, true},
        {"a folder without the face", dir.path() / "none", true},
        {"the family's face cut to A", dir.path() / "jp", false},
        {"another family's face under the name", dir.path() / "tc", true},
    };
    for (const Case& c : cases) {
        // The folder is given when the service is created, so each case needs a service of its
        // own.
        auto fonts = createSdlFontService(c.folder);
        EXPECT_GT(ink(*fonts, "A"), 0) << c.what;
        // For the JP cut the count has to be exactly zero, so neither a glyph borrowed from the
        // system's face nor a replacement box may appear.
        EXPECT_EQ(ink(*fonts, "あ") > 0, c.kana) << c.what;
    }
}

}  // namespace
}  // namespace tamago
