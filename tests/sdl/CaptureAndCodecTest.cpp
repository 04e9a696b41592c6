// Screen capture after the end of the frame, screenshot files and the PNG codec.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Files.h"
#include "engine/world/ScreenCapture.h"
#include "engine/world/Screenshots.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Captures in a routine after the frame has been drawn, as the game's result capture does.
class Capturer : public Component {
  public:
    Image captured;
    std::shared_ptr<Sprite> sprite, part;
    std::optional<RectI> area;
    void start() override { startRoutine(run()); }

  private:
    Routine run() {
        co_await waitForEndOfFrame();
        captured = captureScreen(engine());
        sprite = captureScreenSprite(engine(), {0, 0});
        if (area) part = captureScreenSprite(engine(), {0, 0}, 100, area);
    }
};

TEST(ScreenCapture, AfterTheEndOfTheFrameItHoldsTheWholeFrameAtScreenSize) {
    WorldRig rig(120, 90);
    rig.addCamera(1.0f, {0, 0.5f, 1, 1});
    // The 40 px picture is 0.4 units wide at 100 px per unit, hence 18 px on screen. Its centre is
    // at x = 60 + 0.3 * 45 = 73.5 and, counted from the top, y = 45 - 0.1 * 45 = 40.5.
    rig.addSprite("Red", solid(40, 40, {255, 0, 0}), {0.3f, 0.1f});
    Capturer& cap = rig.engine().createObject("Capturer").add<Capturer>();
    rig.engine().runFrame();
    // Nothing is drawn between the capture and this read, so the two pictures can be compared byte
    // for byte.
    const Image frame = rig.device().readPixels();

    ASSERT_EQ(cap.captured.width, rig.engine().screenWidth());
    ASSERT_EQ(cap.captured.height, rig.engine().screenHeight());
    EXPECT_EQ(cap.captured.channels, 3);
    EXPECT_EQ(cap.captured.pixels, frame.pixels);
    // 45 px per unit: the 18 px square sits around pixel (73, 40).
    EXPECT_TRUE(near(pixel(cap.captured, 73, 40), {255, 0, 0}));

    ASSERT_NE(cap.sprite, nullptr);
    EXPECT_EQ(cap.sprite->width(), 120);
    EXPECT_EQ(cap.sprite->height(), 90);
    EXPECT_EQ(cap.sprite->pivot, (Vec2{0, 0}));
}

// Part of the frame (the round's portrait field in a landscape window): that part at its own size, as
// the frame shows it; an area reaching out of the frame keeps to the frame.
TEST(ScreenCapture, AnAreaOfTheFrameHoldsThatPartOnly) {
    const struct {
        RectI area;
        int w, h;
        Vec2 red;  // where the red square's centre falls in the part (pixels from the top-left)
    } cases[] = {{{50, 10, 40, 70}, 40, 70, {23, 30}}, {{60, -5, 100, 200}, 60, 90, {13, 40}}};
    for (const auto& c : cases) {
        WorldRig rig(120, 90);
        rig.addCamera(1.0f, {0, 0.5f, 1, 1});
        rig.addSprite("Red", solid(40, 40, {255, 0, 0}), {0.3f, 0.1f});
        Capturer& cap = rig.engine().createObject("Capturer").add<Capturer>();
        cap.area = c.area;
        rig.engine().runFrame();
        ASSERT_NE(cap.part, nullptr) << c.area.x;
        EXPECT_EQ(cap.part->width(), c.w) << c.area.x;
        EXPECT_EQ(cap.part->height(), c.h) << c.area.x;
        // Drawn back 1:1 at the lower-left of the same screen, the red square shows where it should.
        Camera* cam = Camera::main(rig.engine());
        cam->backgroundColor = {0, 0, 0, 1};
        rig.engine().find("Red")->setActive(false);
        SpriteRenderer& shown = rig.engine().createObject("Shown").add<SpriteRenderer>();
        shown.sprite = cap.part;
        const float ppu = 45;  // the rig's camera: 90 px over 2 units
        shown.sprite->pixelsPerUnit = ppu;
        shown.object().setLocalPosition({-60 / ppu, -1, 0});
        const Image frame = rig.frame();
        EXPECT_TRUE(near(pixel(frame, int(c.red.x), 90 - c.h + int(c.red.y)), {255, 0, 0})) << c.area.x;
    }
}

// The first frame is captured with a yellow background, then shown as a sprite over a black one.
TEST(ScreenCapture, TheCapturedSpriteDrawsTheFrameBack) {
    WorldRig rig(100, 100);
    rig.addCamera(0.5f, {1, 1, 0, 1});  // 100 px per unit
    Capturer& cap = rig.engine().createObject("Capturer").add<Capturer>();
    rig.engine().runFrame();
    ASSERT_NE(cap.sprite, nullptr);
    Camera* cam = Camera::main(rig.engine());
    // With the background now black, yellow in the second frame can only come from the captured
    // sprite.
    cam->backgroundColor = {0, 0, 0, 1};
    SpriteRenderer& shown = rig.engine().createObject("Shown").add<SpriteRenderer>();
    shown.sprite = cap.sprite;
    // The screen is one unit wide and high and centred on the origin, so its lower-left corner is
    // at (-0.5, -0.5). The 100 px sprite fills it at 100 px per unit.
    shown.object().setLocalPosition({-0.5f, -0.5f, 0});  // pivot at the lower-left: covers the screen
    EXPECT_EQ(pixel(rig.frame(), 50, 50), (Rgb{255, 255, 0}));
}

TEST(ScreenCapture, CapturesToAPngFileThatDecodesToTheFrame) {
    WorldRig rig(64, 48);
    rig.addCamera(1.0f, {0.2f, 0.4f, 0.6f, 1});
    struct FileCapturer : Component {
        std::filesystem::path file;
        // Starting as false makes the test fail if the routine never gets past its wait.
        bool ok = false;
        void start() override { startRoutine(run()); }
        Routine run() {
            co_await waitForEndOfFrame();
            ok = captureScreenToFile(engine(), file);
        }
    };
    FileCapturer& fc = rig.engine().createObject("F").add<FileCapturer>();
    // The path must be set before the frame runs, because the routine reads it when the frame
    // ends.
    fc.file = rig.dir() / "shot.png";
    rig.engine().runFrame();
    ASSERT_TRUE(fc.ok);
    auto bytes = readFileBytes(fc.file);
    ASSERT_TRUE(bytes);
    SdlImageCodec codec;
    auto img = codec.decode(*bytes);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 64);
    EXPECT_EQ(img->height, 48);
    // The background 0.2, 0.4, 0.6 times 255 gives 51, 102, 153.
    EXPECT_EQ(pixel(*img, 10, 10), (Rgb{51, 102, 153}));
}

TEST(Screenshots, WritesExactlyTheWantedFramesAsTheyWereDrawn) {
    WorldRig rig(40, 30);
    Camera& cam = rig.addCamera(1.0f, {0, 0, 0, 1});
    TempDir out;
    // The interval 3 asks for frames 3 and 6, and the list adds 1 and 5, so frames 2 and 4 must
    // leave no file.
    ScreenshotWriter shots(out.path() / "shots", 3, {1, 5});
    rig.engine().addSystem(&shots);
    for (int f = 1; f <= 6; ++f) {
        // Neighbouring frames differ by about 25 levels of red, far beyond the tolerance of 1
        // below, so a picture taken a frame early or late is caught.
        cam.backgroundColor = {f / 10.0f, 0, 0, 1};  // each frame its own red
        rig.engine().runFrame();
    }
    SdlImageCodec codec;
    for (int f = 1; f <= 6; ++f) {
        const auto file = out.path() / "shots" / ScreenshotWriter::fileName(uint64_t(f));
        const bool want = f == 1 || f == 3 || f == 5 || f == 6;
        ASSERT_EQ(std::filesystem::exists(file), want) << file;
        if (!want) continue;
        auto img = codec.decode(*readFileBytes(file));
        ASSERT_TRUE(img) << file;
        // The added 0.5 rounds to the nearest level: frame 5 expects 0.5 * 255 + 0.5 = 128.
        EXPECT_TRUE(near(pixel(*img, 20, 15), {int(f / 10.0f * 255 + 0.5f), 0, 0}, 1)) << file;
    }
    EXPECT_EQ(ScreenshotWriter::fileName(123), "frame_000123.png");
    EXPECT_EQ(shots.failures(), 0);
}

TEST(ImageCodec, RoundTripsRgbaAndRgbPictures) {
    SdlImageCodec codec;
    for (int channels : {4, 3}) {
        Image img = Image::blank(13, 7, channels);
        // As 37 shares no factor with 256, any 256 bytes in a row are all different, so swapped
        // channels or shifted rows show up. The alpha bytes vary too, so colours must survive
        // partial transparency unchanged.
        for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = uint8_t((i * 37 + 11) % 256);
        auto png = codec.encodePng(img);
        ASSERT_TRUE(png) << channels;
        ASSERT_GT(png->size(), 8u);
        EXPECT_EQ((*png)[1], 'P');
        auto back = codec.decode(*png);
        ASSERT_TRUE(back) << channels;
        ASSERT_EQ(back->width, 13);
        ASSERT_EQ(back->height, 7);
        ASSERT_EQ(back->channels, 4);  // decoding always answers RGBA
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                // Only the channels the source has are compared; the alpha that decoding adds to
                // an RGB picture is checked apart, as fully opaque.
                for (int k = 0; k < channels; ++k) {
                    ASSERT_EQ(back->at(x, y)[k], img.at(x, y)[k])
                        << channels << " at " << x << "," << y << " channel " << k;
                }
                if (channels == 3) {
                    ASSERT_EQ(back->at(x, y)[3], 255);
                }
            }
    }
}

TEST(ImageCodec, RefusesWhatIsNotAPictureAndBrokenImages) {
    SdlImageCodec codec;
    const std::vector<uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    EXPECT_FALSE(codec.decode(junk));
    EXPECT_FALSE(codec.decode({}));
    auto png = codec.encodePng(solid(8, 8, {1, 2, 3}));
    ASSERT_TRUE(png);
    // The cut keeps the PNG signature, so the refusal has to come from the missing data and not
    // from an unknown format.
    std::vector<uint8_t> cut(png->begin(), png->begin() + png->size() / 2);
    EXPECT_FALSE(codec.decode(cut));
    Image shortPixels = Image::blank(8, 8, 4);
    // An 8 x 8 RGBA picture needs 256 bytes; with only 10 the encoder must refuse rather than read
    // past the end.
    shortPixels.pixels.resize(10);
    EXPECT_FALSE(codec.encodePng(shortPixels));
    EXPECT_FALSE(codec.encodePng(Image{}));
}

TEST(RenderDevice, DropsTrianglesWithIndicesOutsideTheVertices) {
    auto off = OffscreenRenderer::create(10, 10);
    ASSERT_TRUE(off);
    RenderDevice& d = off->device();
    d.clear({0, 0, 0, 1});
    const Vertex v[3] = {
        {{0, 0}, {1, 1, 1, 1}, {}}, {{10, 0}, {1, 1, 1, 1}, {}}, {{0, 10}, {1, 1, 1, 1}, {}}};
    // There are three vertices, so 7 is out of range and the whole triangle must be dropped.
    const int bad[3] = {0, 1, 7};
    d.drawTriangles(nullptr, v, bad);
    EXPECT_EQ(pixel(d.readPixels(), 1, 1), (Rgb{0, 0, 0}));
    // The same vertices with valid indices do paint the pixel, which shows that the index alone
    // made the first call draw nothing.
    const int good[3] = {0, 1, 2};
    d.drawTriangles(nullptr, v, good);
    EXPECT_EQ(pixel(d.readPixels(), 1, 1), (Rgb{255, 255, 255}));
}

TEST(RenderDevice, ClipLimitsDrawing) {
    auto off = OffscreenRenderer::create(20, 20);
    RenderDevice& d = off->device();
    d.clear({0, 0, 0, 1});
    d.setClip(RectI{0, 0, 10, 20});
    // The quad covers the full 20 x 20 target, so only the clip can keep x = 15 black.
    const Vertex v[4] = {{{0, 0}, {0, 1, 0, 1}, {}},
                         {{20, 0}, {0, 1, 0, 1}, {}},
                         {{20, 20}, {0, 1, 0, 1}, {}},
                         {{0, 20}, {0, 1, 0, 1}, {}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    d.drawTriangles(nullptr, v, idx);
    d.setClip(std::nullopt);
    const Image img = d.readPixels();
    EXPECT_EQ(pixel(img, 5, 10), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(img, 15, 10), (Rgb{0, 0, 0}));
}

// The software renderer once read far outside the picture for a large turned sprite: a 640-pixel
// picture drawn 1000 pixels a side, slightly turned, hanging 2 pixels off the left of a phone-sized
// target; with its first corner at the picture's top row or, as the world draws sprites, at its
// bottom row (then no corner of the first triangle lies at the picture's origin).
TEST(RenderDevice, ALargeTurnedSpriteShowsItsPicture) {
    const float side = 1000, turn = 0.05f, c = std::cos(turn), s = std::sin(turn);
    const Vec2 centre{side / 2 - 2, 1200};
    const auto at = [&](float x, float y) {  // quad-local (-0.5..0.5) to target pixels
        return Vec2{centre.x + (x * c - y * s) * side, centre.y + (x * s + y * c) * side};
    };
    for (const bool fromBottom : {false, true}) {
        SCOPED_TRACE(fromBottom ? "first corner at the bottom row" : "first corner at the top row");
        auto off = OffscreenRenderer::create(1170, 2532);
        ASSERT_TRUE(off);
        RenderDevice& d = off->device();
        d.clear({0, 0, 0, 1});
        auto texture = d.createTexture(solid(640, 640, {40, 200, 90}));
        ASSERT_TRUE(texture);
        const float v0 = fromBottom ? 1.0f : 0.0f, v1 = 1 - v0;
        const Vertex v[4] = {{at(-0.5f, -0.5f), {1, 1, 1, 1}, {0, v0}},
                             {at(0.5f, -0.5f), {1, 1, 1, 1}, {1, v0}},
                             {at(0.5f, 0.5f), {1, 1, 1, 1}, {1, v1}},
                             {at(-0.5f, 0.5f), {1, 1, 1, 1}, {0, v1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        d.drawTriangles(texture.get(), v, idx, BlendMode::Alpha);
        const Image img = d.readPixels();
        for (float y : {-0.45f, 0.0f, 0.45f})
            for (float x : {-0.45f, 0.0f, 0.45f}) {
                const Vec2 p = at(x, y);
                EXPECT_EQ(pixel(img, int(p.x), int(p.y)), (Rgb{40, 200, 90})) << x << "," << y;
            }
        EXPECT_EQ(pixel(img, 1100, 1200), (Rgb{0, 0, 0}));
    }
}
}  // namespace
}  // namespace tamago::test
