// Images: the palette splice byte for byte, pictures made from pack entries and named textures, and
// one pattern shown in two colourings, checked by the colours that land on screen.
#include <gtest/gtest.h>

#include "engine/Files.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Image.h"
#include "tests/common/Pixels.h"
#include "tests/lib/QabDrawRig.h"
#include "tools/qabanim/src/PalettePng.h"
#include "tools/qabpack/src/PackWriter.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;

// Values count up from `from` and wrap at 256. The runs used here stay below that, 200 to 219 and
// 0 to 99, so each byte shows which buffer and position it came from.
Bytes iota(size_t n, uint8_t from) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(from + i);
    return b;
}

TEST(QabImage, PaletteIsSplicedIntoThePatternAtItsOffset) {
    Bytes palette = iota(20, 200);
    // Byte 0 of a palette entry is the splice offset, and only the bytes after it go into the
    // result.
    palette[0] = 33;
    const Bytes pattern = iota(100, 0);
    std::string error;
    const auto out = QabLib_GSystem::splicePalettePattern(palette, pattern, &error);
    ASSERT_TRUE(out) << error;
    // 100 pattern bytes and 20 palette bytes give 119, because the offset byte itself is not
    // copied.
    ASSERT_EQ(out->size(), 119u);
    EXPECT_EQ(Bytes(out->begin(), out->begin() + 33), iota(33, 0));
    EXPECT_EQ(Bytes(out->begin() + 33, out->begin() + 52), Bytes(palette.begin() + 1, palette.end()));
    // The splice inserts and does not overwrite: the pattern goes on from byte 33 right behind the
    // 19 palette bytes.
    EXPECT_EQ(Bytes(out->begin() + 52, out->end()), Bytes(pattern.begin() + 33, pattern.end()));

    palette[0] = 0;
    const auto first = QabLib_GSystem::splicePalettePattern(palette, pattern, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[0], 201) << "offset 0 puts the palette bytes first";
    // The palette fills indexes 0 to 18, so index 19 is the pattern's own first byte, 0.
    EXPECT_EQ((*first)[19], 0);

    // An offset equal to the pattern's size is still valid and appends the palette. 101 is the
    // first one refused.
    palette[0] = 100;
    EXPECT_TRUE(QabLib_GSystem::splicePalettePattern(palette, pattern, nullptr)) << "at the very end";
    palette[0] = 101;
    EXPECT_FALSE(QabLib_GSystem::splicePalettePattern(palette, pattern, &error));
    EXPECT_NE(error.find("beyond a pattern of 100"), std::string::npos) << error;
    EXPECT_FALSE(QabLib_GSystem::splicePalettePattern({}, pattern, &error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
}

TEST(QabImage, TextureSizeIsAPowerOfTwoBetween16And2048) {
    // Sizes round up to the next power of two, 17 to 32 and 100 to 128. Exact powers stay, and
    // results are held to the ends of the range, 1 to 16 and 5000 to 2048.
    const std::pair<int, int> cases[] = {{1, 16}, {16, 16}, {17, 32}, {100, 128}, {2048, 2048}, {5000, 2048}};
    for (auto [base, size] : cases) EXPECT_EQ(QabLib_Image::getTexSize(base), size) << base;
}

// A 4 x 4 picture: key colour 0 on the left half, key colour 1 on the right.
Bytes twoColourPattern(std::vector<qabanim::Rgb8> keys) {
    // 64 bytes are 4 x 4 pixels of four channels.
    qabanim::Rgba pic{4, 4, std::vector<uint8_t>(64)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Reads keys[0] and keys[1], so the caller must pass at least two colours.
            const auto& k = keys[x < 2 ? 0 : 1];
            uint8_t* p = &pic.pixels[size_t(y * 4 + x) * 4];
            p[0] = k[0], p[1] = k[1], p[2] = k[2], p[3] = 255;
        }
    return qabanim::encodeIndexed(pic, keys);
}

TEST(QabImageDraw, OnePatternShowsInEachColouringOfItsPalettes) {
    // The rig maps 100 x 100 drawing units onto a 200 x 200 frame, so drawn positions double in
    // the pixel checks below.
    test::QabDrawRig rig(200, 200, 100, 100);
    QabLib_GSystem& gs = rig.gs();
    const std::vector<qabanim::Rgb8> keys{{255, 0, 0}, {0, 255, 0}};
    const Bytes png = twoColourPattern(keys);
    const auto own = qabanim::splitPalette(png, keys);
    // The same picture is split again with other colours in the places of red and green. Only its
    // palette is used; both images share the pattern from the first split.
    const auto other = qabanim::splitPalette(png, {{0, 0, 255}, {255, 255, 0}});
    // A PNG signature takes 8 bytes and the IHDR chunk 25, so the palette goes in right behind
    // them at 33.
    ASSERT_EQ(own.palette[0], 33);
    ASSERT_EQ(gs.setResourceData(3, qabpack::writeNumbered({{"", own.palette}, {"", other.palette}})), 1);
    // Entry 0 is three bytes long, too short for offset 33, and serves the failure cases below.
    // Entry 1 is the real pattern.
    ASSERT_EQ(gs.setResourceData(4, qabpack::writeNumbered({{"", {1, 2, 3}}, {"", own.pattern}})), 1);

    const auto a = gs.createPalPatImage(3, 0, 4, 1);
    ASSERT_TRUE(a && a->bg) << gs.lastError();
    // The spliced picture stays readable in exBuffer[0], one byte shorter than its two sources
    // together because the offset byte is left out.
    EXPECT_EQ(gs.exBuffer[0].size(), own.pattern.size() + own.palette.size() - 1);
    const auto b = gs.createPalPatImage(3, 1, 4, 1);
    ASSERT_TRUE(b && b->bg) << gs.lastError();
    EXPECT_EQ(b->bg->width(), 4);

    // The callback holds a and b by reference, so both must still be alive when rig.frame() draws.
    rig.host().onDraw = [&](QabLib_Graphics& g) {
        g.drawScaleImage(a.get(), 0, 0, 40, 40, 0);
        g.drawScaleImage(b.get(), 50, 0, 40, 40, 0);
    };
    const Image f = rig.frame();
    // The first image covers x 0 to 80 in the frame with its colour change at 40. The second
    // covers 100 to 180 and changes at 140. Each sample lies well inside one half.
    EXPECT_TRUE(test::near(test::pixel(f, 10, 40), {255, 0, 0}));
    EXPECT_TRUE(test::near(test::pixel(f, 70, 40), {0, 255, 0}));
    EXPECT_TRUE(test::near(test::pixel(f, 110, 40), {0, 0, 255}));
    EXPECT_TRUE(test::near(test::pixel(f, 170, 40), {255, 255, 0}));

    struct Bad {
        const char* name;
        int palFile, palNum, patFile, patNum;
        const char* reason;
    } bad[] = {{"no palette entry", 3, 2, 4, 1, "no palette entry"},
               {"empty slot", 5, 0, 4, 1, "no palette entry"},
               {"no pattern entry", 3, 0, 4, 7, "no pattern entry"},
               {"offset beyond the pattern", 3, 0, 4, 0, "beyond a pattern of 3"}};
    // This loop must run before slot 5 is filled below, since one case needs that slot empty.
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(gs.createPalPatImage(c.palFile, c.palNum, c.patFile, c.patNum));
        EXPECT_NE(gs.lastError().find(c.reason), std::string::npos) << gs.lastError();
    }
    // Offset 0 fits any pattern, so the splice itself succeeds and gives 9, 9, 1, 2, 3. The
    // failure then comes from decoding those bytes.
    ASSERT_EQ(gs.setResourceData(5, qabpack::writeNumbered({{"", {0, 9, 9}}})), 1);
    EXPECT_FALSE(gs.createPalPatImage(5, 0, 4, 0)) << "spliced bytes that are no picture";
    EXPECT_NE(gs.lastError().find("not a picture"), std::string::npos) << gs.lastError();
}

TEST(QabImageDraw, ImagesFromPackEntriesBytesAndNamedTextures) {
    test::QabDrawRig rig(64, 64, 64, 64);
    QabLib_GSystem& gs = rig.gs();
    // Width and height differ so that a swap of the two would show.
    const auto png = rig.engine().graphics().encodePng(test::solid(6, 3, {10, 200, 30}));
    ASSERT_TRUE(png);
    ASSERT_EQ(gs.setResourceData(0, qabpack::writeNumbered({{"", {5, 5}}, {"", *png}})), 1);
    const auto img = gs.createResImage(0, 1);
    ASSERT_TRUE(img && img->bg) << gs.lastError();
    EXPECT_EQ(img->bg->width(), 6);
    EXPECT_EQ(img->bg->height(), 3);
    EXPECT_FALSE(gs.createResImage(0, 0)) << "an entry that is not a picture";
    EXPECT_FALSE(gs.createResImage(0, 2)) << "no such entry";
    // Starting at 1 with the full length ends one byte past the buffer.
    EXPECT_FALSE(gs.createImage(*png, 1, int(png->size()))) << "a range past the buffer";
    EXPECT_FALSE(gs.createImage(*png, -1, 4));
    EXPECT_TRUE(gs.createImage(*png, 0, int(png->size()), 7)) << "the kind is not used";

    std::filesystem::create_directories(rig.dir() / "texture");
    // A named texture is found by its file name in the texture folder, with the extension left off
    // or, as below, given.
    ASSERT_TRUE(writeFileAtomically(rig.dir() / "texture" / "leaf.png", *png));
    ASSERT_TRUE(writeFileAtomically(rig.dir() / "texture" / "junk.png", std::string("junk")));
    const auto leaf = gs.createResIDImage("leaf");
    ASSERT_TRUE(leaf && leaf->bg) << gs.lastError();
    EXPECT_TRUE(gs.createRes2DIDImage("leaf.png"));
    // The two lookups differ on an unknown name: this one returns an image whose bg is null, the
    // 2D one returns null. Callers of this one must test bg as well.
    const auto missing = gs.createResIDImage("nothing");
    ASSERT_TRUE(missing) << "found nothing: an empty image";
    EXPECT_FALSE(missing->bg);
    EXPECT_FALSE(gs.createRes2DIDImage("nothing"));
    EXPECT_FALSE(gs.createResIDImage("junk")) << "there, but not a picture";

    gs.freeImage(nullptr);
    // Freeing drops the picture but leaves the image object, so bg can still be read through leaf.
    gs.freeImage(leaf);
    EXPECT_FALSE(leaf->bg);
}

}  // namespace
}  // namespace tamago
