// Headless pictures of the world pass: background, tint, sorting, rotation and flips through the hierarchy.
#include <gtest/gtest.h>

#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// The byte form of the background that SetUp gives the camera as fractions of 255. The tests
// compare against it exactly, so the two sets of numbers have to change together.
constexpr Rgb kWall{251, 227, 196};

// A 200 × 200 screen with camera size 1: 100 pixels per unit, the world origin at pixel (100, 100).
class WorldDrawing : public ::testing::Test {
  protected:
    WorldRig rig{200, 200};
    // Runs before each test, so every test starts with one camera. The tests later fetch it by the
    // name "Camera" to move it or switch it off.
    void SetUp() override { rig.addCamera(1.0f, {251 / 255.0f, 227 / 255.0f, 196 / 255.0f, 1}); }
};

TEST_F(WorldDrawing, ClearsToTheCameraBackground) {
    const Image img = rig.frame();
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 200);
    // The four corners and the centre; 199 is the last valid index of a 200-pixel side.
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {100, 100}, {0, 199}, {199, 199}})
        EXPECT_EQ(pixel(img, x, y), kWall) << "at " << x << "," << y;
}

TEST_F(WorldDrawing, WithoutACameraTheFrameStaysBlack) {
    // The background colour belongs to the camera, so with its object inactive not even the wall
    // colour is painted.
    rig.engine().find("Camera")->setActive(false);
    EXPECT_EQ(pixel(rig.frame(), 100, 100), (Rgb{0, 0, 0}));
}

// World y points up while image rows count down: a sprite at (0.5, 0.5) has its centre at x = 100
// + 50 = 150 and y = 100 - 50 = 50.
struct TintCase {
    const char* name;
    Vec2 at;  // world units
    Color tint;
    int px, py;  // a pixel inside the sprite
    Rgb inside;
    int ox, oy;  // a pixel just outside it
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const TintCase& c, std::ostream* os) {
    *os << c.name;
}

// WorldDrawing already derives from testing::Test, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class TintedSprite : public WorldDrawing, public ::testing::WithParamInterface<TintCase> {};

TEST_P(TintedSprite, MultipliesTheTintAndLandsWhereTheCameraMapsIt) {
    const TintCase& c = GetParam();
    // The picture is pure white, so the drawn colour is the tint itself: 0.773 × 255 gives 197 and
    // 0.192 × 255 gives 49.
    rig.addSprite("Sprite", solid(50, 50, {255, 255, 255}), c.at).color = c.tint;
    const Image img = rig.frame();
    // The inside may be off slightly through rounding, as when half of 251 is 125.5; the wall
    // outside must match exactly.
    EXPECT_TRUE(near(pixel(img, c.px, c.py), c.inside)) << c.name;
    EXPECT_EQ(pixel(img, c.ox, c.oy), kWall) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TintedSprite,
    ::testing::Values(
        // 50 px at 100 px per unit is half a unit: pixels 75..124 around the centre.
        TintCase{"centred yolk", {0, 0}, {1, 0.773f, 0.192f, 1}, 100, 100, {255, 197, 49}, 70, 100},
        TintCase{"up and right", {0.5f, 0.5f}, {1, 0, 0, 1}, 150, 50, {255, 0, 0}, 150, 80},
        TintCase{"down and left", {-0.5f, -0.5f}, {0, 0, 1, 1}, 50, 150, {0, 0, 255}, 80, 150},
        // Half alpha blends with the wall.
        TintCase{"half transparent", {0, 0}, {0, 0, 0, 0.5f}, 100, 100, {126, 114, 98}, 100, 70}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "centred
        // yolk" becomes "centred_yolk". The cast matters because isalnum is undefined for negative
        // char values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(WorldDrawing, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    rig.addSprite("Off", solid(50, 50, {255, 0, 0}), {-0.5f, 0}).setEnabled(false);
    rig.addSprite("Hidden", solid(50, 50, {0, 255, 0}), {0.5f, 0});
    // Here the whole object is switched off, while "Off" above only has its renderer disabled.
    // Both sprites would otherwise cover the pixels sampled below.
    rig.engine().find("Hidden")->setActive(false);
    const Image img = rig.frame();
    EXPECT_EQ(pixel(img, 50, 100), kWall);
    EXPECT_EQ(pixel(img, 150, 100), kWall);
}

TEST_F(WorldDrawing, HigherSortingOrderDrawsOnTopWhateverTheHierarchy) {
    // Red is created first, so hierarchy order alone would put Blue on top; only the order values
    // 5 and -1 bring Red forward.
    rig.addSprite("Red", solid(60, 60, {255, 0, 0}), {0, 0}).order = 5;
    rig.addSprite("Blue", solid(60, 60, {0, 0, 255}), {0, 0}).order = -1;
    EXPECT_EQ(pixel(rig.frame(), 100, 100), (Rgb{255, 0, 0}));
    // Now -2 lies below Blue's -1. The second frame must pick up the changed order, so a sort kept
    // from the first frame would fail here.
    rig.engine().find("Red")->get<SpriteRenderer>()->order = -2;
    EXPECT_EQ(pixel(rig.frame(), 100, 100), (Rgb{0, 0, 255}));
}

TEST_F(WorldDrawing, EqualSortingOrderKeepsHierarchyOrder) {
    SceneObject& group = rig.engine().createObject("Group");
    // Neither sibling sets an order, so they tie and the one added later is painted over the
    // other.
    rig.addSprite("First", solid(60, 60, {255, 0, 0}), {0, 0}, &group);
    rig.addSprite("Second", solid(60, 60, {0, 255, 0}), {0, 0}, &group);
    EXPECT_EQ(pixel(rig.frame(), 100, 100), (Rgb{0, 255, 0}));
}

// A 100 × 100 picture in four colours: red top-left, green top-right, blue bottom-left, white bottom-right.
Image quadrants() {
    Image img = Image::blank(100, 100, 4);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Row 0 is the top of the picture, so y < 50 selects the upper half.
            const Rgb c = y < 50 ? (x < 50 ? Rgb{255, 0, 0} : Rgb{0, 255, 0})
                                 : (x < 50 ? Rgb{0, 0, 255} : Rgb{255, 255, 255});
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
        }
    return img;
}

// The four colours are what each quarter of the screen shows after the turn, not where they sit in
// the source picture.
struct TurnCase {
    const char* name;
    float parentRotation;
    Vec3 parentScale;
    bool flipX, flipY;
    Rgb topLeft, topRight, bottomLeft, bottomRight;  // on screen
};
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnedSprite : public WorldDrawing, public ::testing::WithParamInterface<TurnCase> {};

// Short names let a case read as a small picture: R, G, B, W is the upright one.
constexpr Rgb R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255}, W{255, 255, 255};

TEST_P(TurnedSprite, FollowsTheParentsTransformAndItsOwnFlips) {
    const TurnCase& c = GetParam();
    SceneObject& parent = rig.engine().createObject("Parent");
    // Parent and sprite both sit at the origin, so rotation and scale act about the screen centre
    // and the picture turns in place.
    parent.setRotation(c.parentRotation);
    parent.setLocalScale(c.parentScale);
    SpriteRenderer& r = rig.addSprite("Picture", quadrants(), {0, 0}, &parent);
    r.flipX = c.flipX;
    r.flipY = c.flipY;
    const Image img = rig.frame();
    // The picture covers pixels 50..149 (scaled pictures reach further; the sample points stay inside).
    EXPECT_TRUE(near(pixel(img, 75, 75), c.topLeft)) << c.name << " top-left";
    EXPECT_TRUE(near(pixel(img, 125, 75), c.topRight)) << c.name << " top-right";
    EXPECT_TRUE(near(pixel(img, 75, 125), c.bottomLeft)) << c.name << " bottom-left";
    EXPECT_TRUE(near(pixel(img, 125, 125), c.bottomRight)) << c.name << " bottom-right";
}

// In the quarter turn, green moves from top-right to top-left, white to top-right, red to
// bottom-left and blue to bottom-right, hence G, W, R, B. A parent scaled by -1 in x must look
// just like flipX.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnedSprite,
    ::testing::Values(TurnCase{"plain", 0, {1, 1, 1}, false, false, R, G, B, W},
                      TurnCase{"flipX", 0, {1, 1, 1}, true, false, G, R, W, B},
                      TurnCase{"flipY", 0, {1, 1, 1}, false, true, B, W, R, G},
                      TurnCase{"flipBoth", 0, {1, 1, 1}, true, true, W, B, G, R},
                      // Counter-clockwise quarter turn: the top-left corner moves to the bottom-left.
                      TurnCase{"quarterTurn", 90, {1, 1, 1}, false, false, G, W, R, B},
                      TurnCase{"halfTurn", 180, {1, 1, 1}, false, false, W, B, G, R},
                      TurnCase{"mirroredParent", 0, {-1, 1, 1}, false, false, G, R, W, B},
                      TurnCase{"doubledParent", 0, {2, 2, 1}, false, false, R, G, B, W}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldDrawing, CameraPositionMovesTheView) {
    rig.engine().find("Camera")->setLocalPosition({0.5f, 0, -10});
    rig.addSprite("Red", solid(50, 50, {255, 0, 0}), {0.5f, 0});
    const Image img = rig.frame();
    EXPECT_EQ(pixel(img, 100, 100), (Rgb{255, 0, 0}));
    // Without the camera's shift the sprite would be centred on this very pixel.
    EXPECT_EQ(pixel(img, 150, 100), kWall);
}

TEST_F(WorldDrawing, ScreenAndWorldMapBothWays) {
    Camera* cam = Camera::main(rig.engine());
    ASSERT_NE(cam, nullptr);
    cam->object().setLocalPosition({2, -1, -10});
    // Half a unit right of the camera is 50 pixels right of the centre: 100 + 50 = 150.
    const Vec2 s = cam->worldToScreen({2.5f, -1});
    EXPECT_FLOAT_EQ(s.x, 150);
    EXPECT_FLOAT_EQ(s.y, 100);  // screen pixels count from the bottom
    // Pixel y 200 is 100 pixels above the centre, one unit up from the camera's -1, which gives 0.
    const Vec2 w = cam->screenToWorld({100, 200});
    EXPECT_FLOAT_EQ(w.x, 2);
    EXPECT_FLOAT_EQ(w.y, 0);
}

}  // namespace
}  // namespace tamago::test
