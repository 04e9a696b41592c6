// Construction, allInit and resource sprites of the system object.
#include <gtest/gtest.h>

#include "tests/lib/GSystemFixture.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;

// A stand-in picture format for headless tests: "IMG" then width and height as single bytes.
class TinyCodec : public ImageCodec {
  public:
    // Accepts exactly five bytes: {'I', 'M', 'G', 64, 32} gives a blank 64 x 32 image, and any
    // other length or mark gives nullopt. One byte per side limits a picture to 255.
    std::optional<Image> decode(std::span<const uint8_t> b) override {
        if (b.size() != 5 || b[0] != 'I' || b[1] != 'M' || b[2] != 'G') return std::nullopt;
        return Image::blank(b[3], b[4]);
    }
    std::optional<std::vector<uint8_t>> encodePng(const Image&) override { return std::nullopt; }
};

class GSystemObjectTest : public test::GSystemTest {
  protected:
    void SetUp() override {
        test::GSystemTest::SetUp();
        // The engine exists only after the base SetUp, so the codec is registered here. It is
        // passed by address; the base TearDown resets the engine before codec_ is destroyed.
        engine().graphics().setFallbackCodec(&codec_);
    }
    TinyCodec codec_;
};

TEST_F(GSystemObjectTest, ConstructionSetsColoursAndEmptyTables) {
    EXPECT_EQ(gs().drCol[0], (std::array<int32_t, 3>{0, 120, 255}));
    EXPECT_EQ(gs().drCol[1], (std::array<int32_t, 3>{255, 60, 60}));
    EXPECT_EQ(gs().drCol[2], (std::array<int32_t, 3>{200, 180, 0}));
    EXPECT_EQ(gs().drCol[3], (std::array<int32_t, 3>{0, 255, 90}));
    EXPECT_EQ(gs().drRect.size(), 256u);
    EXPECT_EQ(gs().fps, 0.0f);
    EXPECT_EQ(gs().clickTime, 0);
    for (const auto& b : gs().exBuffer) EXPECT_TRUE(b.empty());
}

// The flags, the counter and the rectangle first get values unlike the expected ones, so the
// checks prove a reset and not just the constructor's state.
TEST_F(GSystemObjectTest, AllInitSetsTimingsAndFreesTheTouches) {
    gs().drCheck = true;
    gs().ctPP = 3;
    gs().isGrayScale = true;
    gs().drRect[7] = {1, 2, 3, 4, 5};
    gs().allInit(30);
    EXPECT_EQ(gs().fps, 30.0f);
    EXPECT_EQ(gs().tapTime, 750);
    EXPECT_EQ(gs().clickTime, 500);
    EXPECT_EQ(gs().clickPremissible, 20);
    EXPECT_TRUE(gs().isEnableTouch);
    EXPECT_FALSE(gs().drCheck);
    EXPECT_FALSE(gs().isGrayScale);
    EXPECT_FALSE(gs().FPScheckFlag);
    EXPECT_EQ(gs().ctPP, 0);
    EXPECT_EQ(gs().ppNowNumber, 0);
    EXPECT_EQ(gs().drRect[7], (std::array<int32_t, 5>{}));
    // A free touch entry holds -1, not 0.
    EXPECT_EQ(gs().mTouch, (std::array<int32_t, 5>{-1, -1, -1, -1, -1}));
}

TEST_F(GSystemObjectTest, ResourceSpritePivotDependsOnType) {
    writeResource("texture/wide.png", Bytes{'I', 'M', 'G', 64, 32});
    struct Case {
        int type;
        Vec2 pivot;
    };
    // Of these types, 0 puts the pivot at the centre, while 1 and 7 both put it at (0, 0).
    for (const auto& c : {Case{0, {0.5f, 0.5f}}, Case{1, {0, 0}}, Case{7, {0, 0}}}) {
        SCOPED_TRACE(c.type);
        auto sprite = gs().createResourceSprite("texture/wide.png", c.type);
        ASSERT_NE(sprite, nullptr) << gs().lastError();
        EXPECT_EQ(sprite->width(), 64);
        EXPECT_EQ(sprite->height(), 32);
        EXPECT_EQ(sprite->region.x, 0);
        EXPECT_EQ(sprite->region.y, 0);
        // The pivot is a fraction of the size, so it is compared in pixels: for type 0, 0.5 * 64 =
        // 32 across and 0.5 * 32 = 16 down.
        EXPECT_FLOAT_EQ(sprite->pivot.x * sprite->width(), c.pivot.x * 64);
        EXPECT_FLOAT_EQ(sprite->pivot.y * sprite->height(), c.pivot.y * 32);
    }
    // A name without its extension finds the picture too.
    EXPECT_NE(gs().createResourceSprite("texture/wide", 0), nullptr);
}

// Both failures return null, so lastError() is what tells them apart: one message holds the path,
// the other says the file is not a picture. The four bytes of junk.png fail TinyCodec's length
// check.
TEST_F(GSystemObjectTest, ResourceSpriteOfMissingOrNonPictureFileIsAnError) {
    writeResource("texture/junk.png", Bytes{'n', 'o', 'p', 'e'});
    EXPECT_EQ(gs().createResourceSprite("texture/none.png", 0), nullptr);
    EXPECT_NE(gs().lastError().find("texture/none.png"), std::string::npos);
    EXPECT_EQ(gs().createResourceSprite("texture/junk.png", 1), nullptr);
    EXPECT_NE(gs().lastError().find("not a picture"), std::string::npos);
}

TEST_F(GSystemObjectTest, SmallUtilities) {
    gs().setLibVersion(12);
    EXPECT_EQ(gs().libVersion, 12);
    EXPECT_EQ(gs().returnJixtuki(), 1);
    EXPECT_EQ(QabLib_GSystem::httpGetData("https://example.org"), "");
    EXPECT_FALSE(gs().WWSaveDataFile("x", Bytes{1}, "k"));
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "x.sav"));
    // The tick counter runs forward in milliseconds (across its 32-bit wrap).
    const int64_t t1 = QabLib_GSystem::retuCurTimeMill();
    const int64_t t2 = QabLib_GSystem::retuCurTimeMill();
    // The unsigned 32-bit difference survives the wrap: from 2147483647 to -2147483648 it is 1,
    // where the 64-bit difference is -4294967295.
    EXPECT_LT(static_cast<uint32_t>(t2 - t1), 10'000u);
}

}  // namespace
}  // namespace tamago
