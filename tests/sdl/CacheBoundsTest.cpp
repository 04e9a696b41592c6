// Every cache of drawing stays at its bound however many distinct texts, pictures and sizes pass
// through it: rendered strings, decoded pictures and the window's prescaled backgrounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/ui/Font.h"
#include "platform/sdl/SdlImageCodec.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Renders every text as a block of the size its request asks for (`size` pixels a side).
class BlockFonts : public FontService {
  public:
    Vec2 measure(const TextLayoutRequest& r) override { return {float(r.size), float(r.size)}; }
    std::optional<Image> render(const TextLayoutRequest& r) override {
        return solid(r.size, r.size, {255, 255, 255});
    }
};

TEST(CacheBounds, RenderedStringsStayWithinTheirCountAndPixels) {
    struct Case {
        const char* what;
        int texts;
        int side;
        size_t maxEntries;
    };
    const Case cases[] = {
        {"many small strings", int(TextCache::kMaxEntries) + 100, 8, TextCache::kMaxEntries},
        {"a few large strings", 12, 1024, TextCache::kMaxPixels / (1024 * 1024)},
    };
    for (const Case& c : cases) {
        Engine engine(EngineConfig{}, nullptr);
        BlockFonts fonts;
        engine.setService<FontService>(&fonts);
        TextCache cache;
        for (int i = 0; i < c.texts; ++i) {
            const std::string text = "text " + std::to_string(i);
            TextLayoutRequest r;
            r.text = text;
            r.size = c.side;
            ASSERT_NE(cache.get(engine, r), nullptr) << c.what;
            EXPECT_LE(cache.size(), c.maxEntries) << c.what << " after " << i + 1;
            EXPECT_LE(cache.pixels(), TextCache::kMaxPixels) << c.what << " after " << i + 1;
        }
        EXPECT_EQ(cache.size(), c.maxEntries) << c.what;
    }
}

TEST(CacheBounds, DecodedPicturesStayWithinTheBudgetAndComeBackWhenDrawnAgain) {
    WorldRig rig(64, 64);
    SdlImageCodec codec;
    const int side = 512;  // 1 MB decoded
    const int count = int(Graphics::kPictureBudget / (size_t(side) * side * 4)) + 6;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < count; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        auto png = codec.encodePng(solid(side, side, {i, 100, 200}));
        ASSERT_TRUE(png && writeFileAtomically(rig.dir() / name, *png));
        sprites.push_back(rig.engine().graphics().loadSprite(name));
        ASSERT_TRUE(sprites.back() && sprites.back()->texture->pending());
    }
    Graphics& g = rig.engine().graphics();
    for (auto& s : sprites) {
        rig.engine().runFrame();  // one picture drawn a frame
        ASSERT_NE(s->texture->resolve(), nullptr);
        EXPECT_LE(g.decodedPictureBytes(), Graphics::kPictureBudget);
    }
    EXPECT_EQ(g.decodedPictures(), Graphics::kPictureBudget / (size_t(side) * side * 4));
    // The first went first; drawn again it is decoded again.
    EXPECT_TRUE(sprites.front()->texture->pending());
    EXPECT_FALSE(sprites.back()->texture->pending());
    rig.engine().runFrame();
    EXPECT_NE(sprites.front()->texture->resolve(), nullptr);
    EXPECT_FALSE(sprites.front()->texture->pending());
    EXPECT_LE(g.decodedPictureBytes(), Graphics::kPictureBudget);

    // What one frame draws stays, even past the budget: nothing is taken from under a drawing.
    rig.engine().runFrame();
    for (auto& s : sprites) s->texture->resolve();
    for (auto& s : sprites) EXPECT_FALSE(s->texture->pending());
}

// A picture not drawn for a while (a dish shown once, a scene left) gives back its pixels when another
// is decoded, though the budget has room; one drawn lately keeps them.
TEST(CacheBounds, APictureLeftUndrawnGivesBackItsPixelsWhenAnotherIsDecoded) {
    struct Case {
        const char* what;
        uint64_t undrawnFrames;  // frames between the first picture's last draw and the second's first
        bool kept;
    };
    const Case cases[] = {
        {"drawn lately", Graphics::kIdleFrames, true},
        {"left undrawn", Graphics::kIdleFrames + 2, false},
    };
    for (const Case& c : cases) {
        WorldRig rig(64, 64);
        SdlImageCodec codec;
        std::vector<std::shared_ptr<Sprite>> sprites;
        for (int i = 0; i < 2; ++i) {
            const std::string name = "p" + std::to_string(i) + ".png";
            auto png = codec.encodePng(solid(16, 16, {i, 100, 200}));
            ASSERT_TRUE(png && writeFileAtomically(rig.dir() / name, *png));
            sprites.push_back(rig.engine().graphics().loadSprite(name));
        }
        rig.engine().runFrame();
        ASSERT_NE(sprites[0]->texture->resolve(), nullptr);
        for (uint64_t f = 0; f < c.undrawnFrames; ++f) rig.engine().runFrame();
        EXPECT_FALSE(sprites[0]->texture->pending()) << c.what << ": kept until another is decoded";
        ASSERT_NE(sprites[1]->texture->resolve(), nullptr);
        EXPECT_EQ(!sprites[0]->texture->pending(), c.kept) << c.what;
        EXPECT_EQ(rig.engine().graphics().decodedPictures(), c.kept ? 2u : 1u) << c.what;
    }
}

TEST(CacheBounds, PrescaledBackgroundsStayAtTheirBoundAndLookLikeAScaledCopy) {
    auto scaled = OffscreenRenderer::create(200, 200), plain = OffscreenRenderer::create(200, 200);
    ASSERT_TRUE(scaled && plain);
    SdlRenderDevice& window = scaled->sdlDevice();
    window.setWindowShortcuts(true);
    Image picture = solid(100, 100, {250, 230, 200});
    for (int y = 40; y < 60; ++y)
        for (int x = 0; x < 100; ++x) picture.at(x, y)[1] = 20;
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 4; ++i) textures.push_back(window.createTexture(picture));
    auto reference = plain->sdlDevice().createTexture(picture);
    auto quad = [](int size) {
        const float s = float(size);
        return std::vector<Vertex>{{{0, 0}, {1, 1, 1, 1}, {0, 0}},
                                   {{s, 0}, {1, 1, 1, 1}, {1, 0}},
                                   {{s, s}, {1, 1, 1, 1}, {1, 1}},
                                   {{0, s}, {1, 1, 1, 1}, {0, 1}}};
    };
    const std::vector<int> idx{0, 1, 2, 0, 2, 3};
    // More distinct pictures and sizes than the bound.
    for (int size : {200, 190, 180, 170})
        for (auto& t : textures) {
            window.drawTriangles(t.get(), quad(size), idx, BlendMode::Alpha);
            EXPECT_LE(window.prescaledCount(), SdlRenderDevice::kMaxPrescaled) << size;
        }
    EXPECT_EQ(window.prescaledCount(), SdlRenderDevice::kMaxPrescaled);
    // A picture that has gone takes its prescaled copies with it.
    textures.clear();
    window.clear({0, 0, 0, 1});
    auto fresh = window.createTexture(picture);
    window.drawTriangles(fresh.get(), quad(200), idx, BlendMode::Alpha);
    EXPECT_EQ(window.prescaledCount(), 1u);

    plain->sdlDevice().clear({0, 0, 0, 1});
    plain->sdlDevice().drawTriangles(reference.get(), quad(200), idx, BlendMode::Alpha);
    const Image a = window.readPixels(), b = plain->sdlDevice().readPixels();
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            EXPECT_TRUE(near(pixel(a, x, y), pixel(b, x, y), 4)) << x << "," << y;
}

// A large picture that grows and shrinks (a breathing character) is copied as usual while its size
// changes, not scaled into a new picture at every size; once its size holds it is prescaled again.
TEST(CacheBounds, APictureWhoseSizeChangesIsNotPrescaledEveryFrame) {
    auto offscreen = OffscreenRenderer::create(200, 200);
    ASSERT_TRUE(offscreen);
    SdlRenderDevice& window = offscreen->sdlDevice();
    window.setWindowShortcuts(true);
    auto texture = window.createTexture(solid(100, 100, {250, 230, 200}));
    const std::vector<int> idx{0, 1, 2, 0, 2, 3};
    auto draw = [&](float size) {
        const std::vector<Vertex> v{{{0, 0}, {1, 1, 1, 1}, {0, 0}},
                                    {{size, 0}, {1, 1, 1, 1}, {1, 0}},
                                    {{size, size}, {1, 1, 1, 1}, {1, 1}},
                                    {{0, size}, {1, 1, 1, 1}, {0, 1}}};
        window.drawTriangles(texture.get(), v, idx, BlendMode::Alpha);
        return window.prescaledCount();
    };
    EXPECT_EQ(draw(200), 1u);  // first drawn: scaled once, as a background is
    for (float size : {196.0f, 192.0f, 188.0f, 184.0f}) EXPECT_EQ(draw(size), 1u) << size;
    for (int i = 2; i < SdlRenderDevice::kSizeHoldDraws; ++i) EXPECT_EQ(draw(184), 1u) << i;
    EXPECT_EQ(draw(184), 2u);  // the size held
    EXPECT_EQ(draw(184), 2u);
    EXPECT_EQ(draw(200), 2u);  // back at its first size: that picture is still there
}

}  // namespace
}  // namespace tamago::test
