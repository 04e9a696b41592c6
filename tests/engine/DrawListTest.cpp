// Draw lists: how a frame's triangles become sprite copies, fills and triangles, and which frames and
// pictures the writer keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/world/DrawList.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago {
namespace {

// Checks two halves of the draw-list code: drawItemFor, which turns one batch of triangles into a
// copy, a fill or plain triangles, and DrawListWriter, which records such items for chosen frames.
// Rectangular batches for both tests come from quad and kQuad. The writer sits in front of a
// NullDevice and is also registered as an engine system, so draws made before a frame is run are
// recorded under that frame. The output files are compared once the last listed frame has ended.
std::vector<Vertex> quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2 uvA = {0, 0}, Vec2 uvC = {1, 1},
                         Color color = {}) {
    return {{a, color, uvA}, {b, color, {uvC.x, uvA.y}}, {c, color, uvC}, {d, color, {uvA.x, uvC.y}}};
}

// Two triangles sharing the diagonal from the first corner to the third, matching the order in
// which quad lays out its corners.
const std::vector<int> kQuad = {0, 1, 2, 0, 2, 3};

TEST(DrawList, TrianglesBecomeTheSpritesAPlainProgramWouldCopy) {
    using K = DrawItem::Kind;
    // The source is the uv range times the 64 by 32 picture: u from 0.25 to 0.75 gives x 16 and
    // width 32, v from 0.5 to 1 gives y 16 and height 16. The dest is the rectangle before it
    // turns about its centre: corners spanning 10 to 30 by 10 to 50 have their centre at (20, 30),
    // so a 40 by 20 picture starts at (0, 20). In flip, 1 mirrors left to right, 2 top to bottom
    // and 3 both. A colour channel of 0.5 becomes 128.
    const struct {
        const char* what;
        bool textured;
        std::vector<Vertex> v;
        std::vector<int> idx;
        BlendMode blend;
        K kind;
        RectI source;
        RectF dest;
        float angle;
        int flip;
        uint8_t rgba[4];
    } cases[] = {
        {"an upright picture",
         true,
         quad({10, 20}, {50, 20}, {50, 40}, {10, 40}, {0, 0}, {1, 1}, {1, 0.5f, 0, 0.5f}),
         kQuad,
         BlendMode::Alpha,
         K::Copy,
         {0, 0, 64, 32},
         {10, 20, 40, 20},
         0,
         0,
         {255, 128, 0, 128}},
        {"a region of the picture, added",
         true,
         quad({10, 20}, {50, 20}, {50, 40}, {10, 40}, {0.25f, 0.5f}, {0.75f, 1}),
         kQuad,
         BlendMode::Additive,
         K::Copy,
         {16, 16, 32, 16},
         {10, 20, 40, 20},
         0,
         0,
         {255, 255, 255, 255}},
        {"mirrored by its texture coordinates",
         true,
         quad({10, 20}, {50, 20}, {50, 40}, {10, 40}, {1, 0}, {0, 1}),
         kQuad,
         BlendMode::Alpha,
         K::Copy,
         {0, 0, 64, 32},
         {10, 20, 40, 20},
         0,
         1,
         {255, 255, 255, 255}},
        {"mirrored by its corners (drawn right to left, bottom to top)",
         true,
         quad({50, 40}, {10, 40}, {10, 20}, {50, 20}),
         kQuad,
         BlendMode::Alpha,
         K::Copy,
         {0, 0, 64, 32},
         {10, 20, 40, 20},
         0,
         3,
         {255, 255, 255, 255}},
        {"turned a quarter clockwise",
         true,
         quad({30, 10}, {30, 50}, {10, 50}, {10, 10}),
         kQuad,
         BlendMode::Alpha,
         K::Copy,
         {0, 0, 64, 32},
         {0, 20, 40, 20},
         90,
         0,
         {255, 255, 255, 255}},
        {"turned a quarter and mirrored",
         true,
         quad({10, 10}, {10, 50}, {30, 50}, {30, 10}),
         kQuad,
         BlendMode::Alpha,
         K::Copy,
         {0, 0, 64, 32},
         {0, 20, 40, 20},
         90,
         2,
         {255, 255, 255, 255}},
        {"a plain rectangle",
         false,
         quad({10, 20}, {50, 20}, {50, 40}, {10, 40}),
         kQuad,
         BlendMode::Alpha,
         K::Fill,
         {},
         {10, 20, 40, 20},
         0,
         0,
         {255, 255, 255, 255}},
        {"a slanted picture",
         true,
         quad({10, 20}, {50, 20}, {60, 40}, {20, 40}),
         kQuad,
         BlendMode::Alpha,
         K::Triangles,
         {},
         {},
         0,
         0,
         {}},
        {"one triangle",
         true,
         {{{0, 0}, {}, {0, 0}}, {{9, 0}, {}, {1, 0}}, {{0, 9}, {}, {0, 1}}},
         {0, 1, 2},
         BlendMode::Alpha,
         K::Triangles,
         {},
         {},
         0,
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = drawItemFor(7, c.textured ? 64 : 0, c.textured ? 32 : 0, c.v, c.idx, c.blend);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->kind, c.kind);
        EXPECT_EQ(d->blend, c.blend == BlendMode::Additive ? 1 : 0);
        // The handle 7 is passed in for each case, so a batch without a picture (size 0 by 0) has
        // to come back with -1 in its place.
        EXPECT_EQ(d->picture, c.textured ? 7 : -1);
        // Batches that are no upright or turned rectangle keep their vertices and indices. Their
        // dest and colour in the table are blanks, so the comparisons further down must be
        // skipped.
        if (c.kind == K::Triangles) {
            EXPECT_EQ(d->vertices.size(), c.v.size());
            EXPECT_EQ(d->indices, c.idx);
            continue;
        }
        // A fill has no picture region, turn or mirroring to compare; only its dest and colour
        // count.
        if (c.kind == K::Copy) {
            EXPECT_EQ(d->source, c.source);
            EXPECT_NEAR(d->angle, c.angle, 1e-3);
            EXPECT_EQ(d->flip, c.flip);
        }
        EXPECT_NEAR(d->dest.x, c.dest.x, 1e-3);
        EXPECT_NEAR(d->dest.y, c.dest.y, 1e-3);
        EXPECT_NEAR(d->dest.w, c.dest.w, 1e-3);
        EXPECT_NEAR(d->dest.h, c.dest.h, 1e-3);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(d->rgba[i], c.rgba[i]) << i;
    }
    // Too thin to see: the renderer leaves it out, and so does the list.
    EXPECT_FALSE(
        drawItemFor(0, 64, 32, quad({10, 20}, {50, 20}, {50, 20}, {10, 20}), kQuad, BlendMode::Alpha));
}

// Draws nothing and hands out textures made from a width and height alone, so the pixels in the
// output must come from what the writer saw in createTexture. The 100 by 80 size is what the first
// line of draws.txt reports.
class NullDevice final : public RenderDevice {
  public:
    std::shared_ptr<Texture> createTexture(const Image& image) override {
        return std::make_shared<SizeOnlyTexture>(image.width, image.height);
    }
    int width() const override { return 100; }
    int height() const override { return 80; }
    void clear(Color) override {}
    void drawTriangles(const Texture*, std::span<const Vertex>, std::span<const int>, BlendMode) override {}
    void setClip(std::optional<RectI>) override {}
    Image readPixels() override { return {}; }
    void present() override {}
};

// Fills the bytes counting up from `first`, so pictures mixed up in the output show: 2 by 1 with 4
// channels from 10 holds the bytes 10 to 17.
Image picture(int w, int h, int channels, uint8_t first) {
    Image img = Image::blank(w, h, channels);
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = uint8_t(first + i);
    return img;
}

// Binary mode keeps the picture bytes free of newline translation. A file that cannot be opened
// reads as an empty string, which then fails the comparison.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DrawList, KeepsTheListedFramesWithThePixelsOfThePicturesTheyDraw) {
    test::EngineFixture f;
    test::TempDir out;
    NullDevice device;
    DrawListWriter writer(device, out.path(), {2, 3});
    f.engine->addSystem(&writer);
    // Never drawn, so it gets neither a picture line nor bytes in the pixel file.
    const auto unused = writer.createTexture(picture(3, 3, 4, 200));
    const auto a = writer.createTexture(picture(2, 1, 4, 10));
    const auto b = writer.createTexture(picture(1, 1, 3, 50));
    auto gone = writer.createTexture(picture(4, 4, 4, 90));
    const auto drawn = quad({0, 0}, {10, 0}, {10, 10}, {0, 10});

    writer.drawTriangles(a.get(), drawn, kQuad, BlendMode::Alpha);  // frame 1: not listed
    f.frames(1);
    writer.clear({1, 0, 0, 1});
    writer.setClip(RectI{1, 2, 30, 40});
    writer.drawTriangles(b.get(), drawn, kQuad, BlendMode::Alpha);
    writer.setClip(std::nullopt);
    f.frames(1);
    // A picture let go and another made (perhaps where it was): the new one's pixels are written.
    gone.reset();
    const auto later = writer.createTexture(picture(1, 2, 4, 130));
    writer.drawTriangles(a.get(), drawn, kQuad, BlendMode::Additive);
    writer.drawTriangles(later.get(), drawn, kQuad, BlendMode::Alpha);
    // Without a texture the same quad is recorded as a fill.
    writer.drawTriangles(nullptr, drawn, kQuad, BlendMode::Alpha);
    // Frame 3 is still open here; the output counts as written only after the last listed frame
    // has run.
    EXPECT_FALSE(writer.written());
    f.frames(1);
    ASSERT_TRUE(writer.written());
    EXPECT_EQ(writer.failures(), 0);

    // A picture line holds number, width, height, channels and byte offset. Numbers follow the
    // first draw in a listed frame, not creation: b is 0 because frame 2 draws it, although a was
    // drawn in frame 1. Offsets add up the sizes before: 1×1×3 = 3, then 3 + 2×1×4 = 11. The last
    // number of a copy or fill is its blend, 1 for additive.
    const std::string expected =
        "size 100 80\n"
        "picture 0 1 1 3 0\n"
        "picture 1 2 1 4 3\n"
        "picture 2 1 2 4 11\n"
        "frame 2\n"
        "clear 255 0 0 255\n"
        "clip 1 2 30 40\n"
        "copy 0 0 0 1 1 0.000 0.000 10.000 10.000 0.0000 0 255 255 255 255 0\n"
        "clip none\n"
        "frame 3\n"
        "copy 1 0 0 2 1 0.000 0.000 10.000 10.000 0.0000 0 255 255 255 255 1\n"
        "copy 2 0 0 1 2 0.000 0.000 10.000 10.000 0.0000 0 255 255 255 255 0\n"
        "fill 0.000 0.000 10.000 10.000 255 255 255 255 0\n";
    EXPECT_EQ(readAll(out.path() / "draws.txt"), expected);
    std::string pixels;
    // The pixels follow each other in the order of the picture numbers with nothing between them:
    // 3 + 8 + 8 = 19 bytes.
    for (const Image& p : {picture(1, 1, 3, 50), picture(2, 1, 4, 10), picture(1, 2, 4, 130)})
        pixels.append(p.pixels.begin(), p.pixels.end());
    EXPECT_EQ(readAll(out.path() / "draws-pictures.bin"), pixels);
}

}  // namespace
}  // namespace tamago
