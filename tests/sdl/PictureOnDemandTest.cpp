// Pictures named by scene data are read only for their size when loaded; each is decoded and uploaded
// once, when a device first draws it, and shared by every sprite cut from it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Graphics.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Counts decodings only, so a test can tell when a picture's pixels were really needed. Encoding
// passes through uncounted.
class CountingCodec : public ImageCodec {
  public:
    std::optional<Image> decode(std::span<const uint8_t> bytes) override {
        ++decoded;
        return inner.decode(bytes);
    }
    std::optional<std::vector<uint8_t>> encodePng(const Image& image) override {
        return inner.encodePng(image);
    }
    // Public so that the rig can encode its pictures without going through the counter.
    SdlImageCodec inner;
    int decoded = 0;
};

// Writes two 8x4 pictures into a temporary folder and runs an engine that takes its resources from
// there, with the counting codec on the platform.
struct PictureRig {
    PictureRig() : offscreen(OffscreenRenderer::create(64, 64)), platform(64, 64) {
        platform.setRenderer(&offscreen->device());
        platform.setImageCodec(&codec);
        for (const auto& [name, colour] :
             {std::pair{"red.png", Rgb{255, 0, 0}}, std::pair{"blue.png", Rgb{0, 0, 255}}}) {
            // Checked with EXPECT because GoogleTest's ASSERT macros return from the function,
            // which a constructor does not allow.
            auto png = codec.inner.encodePng(solid(8, 4, colour));
            EXPECT_TRUE(png && writeFileAtomically(dir.path() / name, *png));
        }
        engine = std::make_unique<Engine>(EngineConfig{dir.path(), dir.path() / "data"}, &platform);
    }
    // Returns null when loading fails, after reporting the error, so callers check the result
    // before using it.
    std::shared_ptr<Sprite> sprite(const nlohmann::json& ref) {
        std::string error;
        auto s = engine->assets().load<Sprite>(ref, error);
        EXPECT_TRUE(s) << error;
        return s;
    }
    // Draws the texture over the whole target.
    Image draw(const Texture* t) {
        RenderDevice& d = offscreen->device();
        d.clear({0, 0, 0, 1});
        // White corners leave the texture's colours as they are, and the black clear above shows
        // through if the texture draws nothing.
        const Vertex v[4] = {{{0, 0}, {1, 1, 1, 1}, {0, 0}},
                             {{64, 0}, {1, 1, 1, 1}, {1, 0}},
                             {{64, 64}, {1, 1, 1, 1}, {1, 1}},
                             {{0, 64}, {1, 1, 1, 1}, {0, 1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        d.drawTriangles(t, v, idx);
        return d.readPixels();
    }

    // The order matters: members are destroyed from the last up, so the engine goes before the
    // platform, codec and renderer it works through, and the folder goes last.
    TempDir dir;
    std::unique_ptr<OffscreenRenderer> offscreen;
    CountingCodec codec;
    HeadlessPlatform platform;
    std::unique_ptr<Engine> engine;
};

TEST(PictureOnDemand, LoadingReadsTheSizeAndTheFirstDrawDecodesOnce) {
    PictureRig rig;
    auto red = rig.sprite({{"sprite", "red.png"}});
    auto half = rig.sprite({{"sprite", "red.png"}, {"rect", {0, 0, 4, 4}}});
    auto blue = rig.sprite({{"sprite", "blue.png"}});
    ASSERT_TRUE(red && half && blue);
    EXPECT_EQ(rig.codec.decoded, 0);
    EXPECT_EQ(red->texture->width(), 8);
    EXPECT_EQ(red->texture->height(), 4);
    EXPECT_EQ(half->texture, red->texture) << "sprites cut from one picture share it";

    EXPECT_TRUE(near(pixel(rig.draw(red->texture.get()), 32, 32), {255, 0, 0}));
    // This draws the whole shared texture, not the sprite's 4x4 cut, so the count of 1 below shows
    // that a second draw reuses the decoded picture.
    EXPECT_TRUE(near(pixel(rig.draw(half->texture.get()), 32, 32), {255, 0, 0}));
    EXPECT_EQ(rig.codec.decoded, 1) << "blue was never drawn";
    EXPECT_TRUE(near(pixel(rig.draw(blue->texture.get()), 10, 50), {0, 0, 255}));
    EXPECT_EQ(rig.codec.decoded, 2);

    std::string error;
    // The cut starts at x 4 and is 8 wide, so it would end at 12 in a picture 8 wide. The load
    // gives null and an error that names the picture's size.
    EXPECT_EQ(rig.engine->assets().load<Sprite>(nlohmann::json{{"sprite", "red.png"}, {"rect", {4, 0, 8, 4}}},
                                                error),
              nullptr);
    EXPECT_NE(error.find("outside the 8x4 picture"), std::string::npos) << error;
}

TEST(PictureOnDemand, APictureSpoiltAfterLoadingDrawsNothing) {
    PictureRig rig;
    auto red = rig.sprite({{"sprite", "red.png"}});
    ASSERT_TRUE(red);
    // Same header, broken body: the size was read at load, the decoding fails at the first draw.
    auto bytes = readFileBytes(rig.dir.path() / "red.png");
    ASSERT_TRUE(bytes);
    // A PNG's signature takes 8 bytes and its header chunk 25, so 40 bytes keep the 33 that hold
    // the size and lose the image data.
    bytes->resize(40);
    ASSERT_TRUE(writeFileAtomically(rig.dir.path() / "red.png", *bytes));
    // Black is the colour draw() clears to; red here would mean that the pixels had been read at
    // load.
    EXPECT_TRUE(near(pixel(rig.draw(red->texture.get()), 32, 32), {0, 0, 0}));
    EXPECT_EQ(red->texture->resolve(), nullptr);
}

}  // namespace
}  // namespace tamago::test
