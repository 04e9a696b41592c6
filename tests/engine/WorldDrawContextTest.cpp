// The world's draw context builds each call's vertices and indices in buffers its pass keeps from frame
// to frame: every call hands the device only its own.
#include <gtest/gtest.h>

#include "engine/world/internal/WorldDrawable.h"

namespace tamago {
namespace {

// Remembers only the latest drawTriangles call; the other overrides do the least the interface
// allows.
class KeepingDevice final : public RenderDevice {
  public:
    std::shared_ptr<Texture> createTexture(const Image&) override { return nullptr; }
    int width() const override { return 100; }
    int height() const override { return 80; }
    void clear(Color) override {}
    void drawTriangles(const Texture*, std::span<const Vertex> v, std::span<const int> i,
                       BlendMode) override {
        // The spans point into buffers that the next call reuses, so the contents are copied out
        // here.
        vertices.assign(v.begin(), v.end());
        indices.assign(i.begin(), i.end());
    }
    void setClip(std::optional<RectI>) override {}
    Image readPixels() override { return {}; }
    void present() override {}
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

// The corners go round the square, so the indices 0 1 2 and 0 2 3 split it into two triangles.
WorldDrawContext::Quad square(float x) {
    return {{{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}}, Color{1, 1, 1, 1}};
}

TEST(WorldDrawContext, EachCallHandsTheDeviceOnlyItsOwnVerticesAcrossFrames) {
    KeepingDevice device;
    WorldDrawContext::Scratch kept;  // the pass's, shared by the frames' contexts
    const Affine2 twice = Affine2::trs({0, 0}, 0, {2, 2});
    const std::vector<Vertex> triangle = {{{1, 1}, {}, {}}, {{2, 1}, {}, {}}, {{1, 2}, {}, {}}};
    const std::vector<int> triangleIndices = {0, 1, 2};
    const struct {
        // The amount of geometry goes from 8 vertices to 4, then 3, then 4 again, so anything left
        // in the kept buffers from a larger frame would show. A second quad's indices start at 4,
        // past the first one's four corners.
        int quads;  // squares drawn as quads, or a triangle when 0
        std::vector<int> indices;
        // Positions after the doubling transform: the triangle's corner (1, 1) arrives as (2, 2),
        // while a square's (0, 0) stays put.
        Vec2 firstCorner;
    } frames[] = {
        {2, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, {0, 0}},
        {1, {0, 1, 2, 0, 2, 3}, {0, 0}},
        {0, {0, 1, 2}, {2, 2}},
        {1, {0, 1, 2, 0, 2, 3}, {0, 0}},
    };
    for (size_t f = 0; f < std::size(frames); ++f) {
        // Each frame has a new context over the same buffers.
        WorldDrawContext ctx(device, twice, 2, kept);
        if (frames[f].quads == 0) {
            ctx.drawTriangles(nullptr, triangle, triangleIndices);
        } else {
            std::vector<WorldDrawContext::Quad> quads;
            for (int q = 0; q < frames[f].quads; ++q) quads.push_back(square(float(3 * q)));
            ctx.drawQuads(nullptr, quads);
        }
        EXPECT_EQ(device.indices, frames[f].indices) << "frame " << f;
        EXPECT_EQ(device.vertices.size(), frames[f].quads ? size_t(4 * frames[f].quads) : 3u)
            << "frame " << f;
        ASSERT_FALSE(device.vertices.empty());
        EXPECT_EQ(device.vertices[0].position.x, frames[f].firstCorner.x) << "frame " << f;
        EXPECT_EQ(device.vertices[0].position.y, frames[f].firstCorner.y) << "frame " << f;
    }
}

}  // namespace
}  // namespace tamago
