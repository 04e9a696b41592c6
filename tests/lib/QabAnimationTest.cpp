// Sprite animation objects: the record parsed from hand-made bytes and refused when malformed, scaling,
// action priorities and one-shots, gliding, hit rectangles, and mirrored sprites on a screenshot.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/core/QabAnimeRecord.h"
#include "lib/core/QabLib_Animation.h"
#include "lib/core/QabLib_Image.h"
#include "tests/common/Pixels.h"
#include "tests/lib/QabDrawRig.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;

// N = 1 (10, 20, 30, 40), E = 1 (module 0, value 2, high byte 1), F = 1 with hit rectangle 0 at
// (3, 4, 13, 24) and hit rectangle 1 unset, S = 1 (module 0 at -3, 6, mirror 0), A = 1 (steps 0+3,
// bytes 7, 8), Q = 3 from the run (0, 3).
Bytes smallRecord() {
    // Multi-byte values put the high byte first, so 0xFF, 0xFD is the sprite's x of -3. The tests
    // below edit this record by fixed index: modules start at byte 0, corrections at 5, frames at
    // 9, sprites at 21, actions at 29 and the sequence at 35, 39 bytes in all. Moving any field
    // means renumbering those edits.
    return {1, 10, 20, 30,   40,                           // modules
            1, 0,  2,  1,                                  // corrections
            1, 0,  0,  1,    3,    4, 13, 24, 0, 0, 0, 0,  // frames
            0, 1,  0,  0xFF, 0xFD, 0, 6,  0,               // sprites
            1, 0,  0,  3,    7,    8,                      // actions
            0, 3,  0,  3};                                 // sequence
}

// The correction adds its high byte to value 2 of module 0: 30 + 1 * 256 = 286. The run (0, 3)
// unpacks to three sequence steps that all show frame 0.
TEST(QabAnimeRecord, HandMadeRecordParsesWithItsHighByteCorrection) {
    std::string error;
    const Bytes rec = smallRecord();
    const auto a = parseQabAnimeRecord(rec, 0, 1, &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->moduleData, (std::vector<int16_t>{10, 20, 286, 40}));
    EXPECT_EQ(a->spriteData, (std::vector<int16_t>{0, -3, 6, 0}));
    EXPECT_EQ(a->actionData, (std::vector<int16_t>{0, 3, 7, 8, 0, 0}));
    EXPECT_EQ(a->sequenceData, (std::vector<int16_t>{0, 0, 0}));
    EXPECT_EQ(a->end, rec.size());

    // Five filler bytes in front show that the parser counts from the given offset and not from
    // the start of the buffer.
    Bytes shifted = rec;
    shifted.insert(shifted.begin(), 5, uint8_t(0xEE));
    EXPECT_TRUE(parseQabAnimeRecord(shifted, 5, 1)) << "read from an offset";
}

// At 1.5 the modules are multiplied by 1 and stay at 286, while the offsets take the full factor:
// 6 becomes 9, and -3 becomes -4.5, which is cut towards zero to -4.
TEST(QabAnimeRecord, ScaleMultipliesModulesByItsWholePartAndOffsetsByItself) {
    struct Case {
        float scale;
        int16_t sw, spriteX, spriteY;
    } cases[] = {{1, 286, -3, 6}, {2, 572, -6, 12}, {1.5f, 286, -4, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const auto a = parseQabAnimeRecord(smallRecord(), 0, c.scale);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->moduleData[2], c.sw);
        EXPECT_EQ(a->spriteData[1], c.spriteX);
        EXPECT_EQ(a->spriteData[2], c.spriteY);
    }
}

// Offsets scaled past 16 bits stop at its ends (they once overflowed the conversion); a scale that is
// not a number is refused.
TEST(QabAnimeRecord, ScaledOffsetsStopAtTheEndsOfSixteenBits) {
    Bytes b = smallRecord();
    // Guards the hard-coded indices: if the fixture's layout shifts, this stops the test before
    // the wrong bytes are edited.
    ASSERT_EQ(parseQabAnimeRecord(b, 0, 1)->spriteData[1], -3) << "the fixture's x offset sits at byte 24";
    b[24] = 0x80, b[25] = 0x00;  // x -32768
    b[26] = 0x7F, b[27] = 0xFF;  // y 32767
    // Doubling gives -65536 and 65534, both outside int16_t, so each offset must stop at its own
    // end of the range.
    const auto a = parseQabAnimeRecord(b, 0, 2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->spriteData[1], INT16_MIN);
    EXPECT_EQ(a->spriteData[2], INT16_MAX);
    std::string why;
    EXPECT_FALSE(parseQabAnimeRecord(b, 0, std::nanf(""), &why));
    EXPECT_NE(why.find("the scale"), std::string::npos) << why;
}

// Each case breaks one thing in an otherwise valid record, so the reason found belongs to that
// edit. The sequence total is 3, so a run of 4 overfills it and a run of 2 leaves a step unfilled.
// The last case writes 0x80, 0x00, a sprite count of 32768, one above the limit.
TEST(QabAnimeRecord, MalformedRecordsAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> edit;
        const char* reason;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "module count"},
        {"modules cut short", [](Bytes& b) { b.resize(3); }, "modules"},
        {"correction names module 1 of 1", [](Bytes& b) { b[6] = 1; }, "correction 0 names module 1"},
        {"correction names value 4", [](Bytes& b) { b[7] = 4; }, "names value 4"},
        {"frames cut short", [](Bytes& b) { b.resize(14); }, "frames"},
        {"frame uses sprites past S", [](Bytes& b) { b[12] = 2; }, "frame 0 uses sprites"},
        {"sprite names module 3", [](Bytes& b) { b[23] = 3; }, "sprite 0 names module 3"},
        {"sprite count beyond the bytes", [](Bytes& b) { b[22] = 9; }, "sprites"},
        {"action past Q", [](Bytes& b) { b[32] = 4; }, "action 0 uses steps"},
        {"run names frame 1 of 1", [](Bytes& b) { b[37] = 1; }, "names frame 1"},
        {"runs overfill Q", [](Bytes& b) { b[38] = 4; }, "overfill"},
        {"runs end early", [](Bytes& b) { b[38] = 2; }, "sequence runs"},
        {"sprite count above 32767", [](Bytes& b) { b[21] = 0x80, b[22] = 0; }, "sprites"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = smallRecord();
        c.edit(b);
        std::string error;
        EXPECT_FALSE(parseQabAnimeRecord(b, 0, 1, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(parseQabAnimeRecord(smallRecord(), 100, 1)) << "offset past the end";

    QabLib_Animation anim;
    anim.fastInit2();
    // Twenty bytes end one short of the complete frame entry, so the modules and corrections still
    // read well before the record is refused. That makes it a check that nothing half-read stays
    // in the animation.
    Bytes bad = smallRecord();
    bad.resize(20);
    EXPECT_EQ(anim.SetAnimeData(bad, 0), 0);
    EXPECT_FALSE(anim.lastError().empty());
    EXPECT_EQ(anim.actionCounter, 0) << "a refused record leaves the animation empty";
    EXPECT_EQ(anim.setAnimeLoop(0), 0);
}

// Action 0 has three steps, so the timer runs 0, 1, 2 and returns to 0 on the third call of proc.
TEST(QabAnimation, ActionZeroRepeatsAndTheTimerWraps) {
    QabLib_Animation anim;
    anim.fastInit2();
    ASSERT_EQ(anim.SetAnimeData(smallRecord(), 0), 1);
    EXPECT_EQ(anim.animeLoop, (std::vector<int16_t>{3}));
    anim.setAnimeLoop(0);
    EXPECT_EQ(anim.animeTimer, 0) << "action 0 was already current";
    EXPECT_TRUE(anim.active);
    std::vector<int> timers;
    for (int i = 0; i < 4; ++i) {
        anim.proc();
        timers.push_back(anim.animeTimer);
    }
    EXPECT_EQ(timers, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(anim.SetAnimeTime(7), 1);
}

// Builds a record with one 4 x 4 module, one frame of one sprite, and actions of the given lengths laid
// one after another over that frame.
Bytes actions(std::initializer_list<int> lengths) {
    // The zeros cover an empty correction list, two unset hit rectangles and a sprite at offset 0,
    // 0. The 26 bytes end just before the action count.
    Bytes b{1, 0, 0, 4, 4, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    b.push_back(uint8_t(lengths.size()));
    int first = 0;
    for (int len : lengths) {
        // Each action's first step is the sum of the lengths before it: 2, 2, 3 gives firsts 0, 2
        // and 4.
        b.insert(b.end(), {uint8_t(first >> 8), uint8_t(first), uint8_t(len), 0, 0});
        first += len;
    }
    // One run of frame 0 fills the whole sequence. Its length is a single byte, so the lengths
    // together must not exceed 255.
    b.insert(b.end(), {uint8_t(first >> 8), uint8_t(first), 0, uint8_t(first)});
    return b;
}

Bytes threeActions() {
    return actions({2, 2, 3});
}

// A request returns 1 only when it starts an action. Priority 5 loses against the running 6, and
// asking again for the running action returns 0 without restarting it.
TEST(QabAnimation, PrioritiesDecideWhichRequestReplacesTheRunningAction) {
    QabLib_Animation anim;
    anim.fastInit2();
    ASSERT_EQ(anim.SetAnimeData(threeActions(), 0), 1) << anim.lastError();
    anim.setAnimeLoop(0);
    EXPECT_EQ(anim.setAnime(1, 6), 1);
    EXPECT_EQ(anim.setAnime(2, 5), 0) << "lower priority refused";
    EXPECT_EQ(anim.animeNumber, 1);
    EXPECT_EQ(anim.setAnime(1, 6), 0) << "already running: no restart";
    EXPECT_EQ(anim.setAnime(3, 9), 0) << "no such action";
    EXPECT_EQ(anim.setAnime(-1, 9), 0);

    QabLib_Animation shot;
    shot.fastInit2();
    ASSERT_EQ(shot.SetAnimeData(threeActions(), 0), 1);
    shot.setAnimeLoop(0);
    ASSERT_EQ(shot.setAnime(2, 3), 1);
    // A one-shot starts before its first step, so the first proc brings it to step 0. Action 2 has
    // three steps: calls one to three show steps 0, 1 and 2, and the fourth falls back to the
    // looping action 0.
    EXPECT_EQ(shot.animeTimer, -1);
    for (int i = 0; i < 3; ++i) shot.proc();
    EXPECT_EQ(shot.animeNumber, 2) << "three steps in: still the one-shot";
    shot.proc();
    EXPECT_EQ(shot.animeNumber, 0) << "the fourth step ends it";
    EXPECT_EQ(shot.nowPri, -1);
    EXPECT_TRUE(shot.autoLoop);
    EXPECT_EQ(shot.setAnime(1, -1), 1) << "any request may replace the default";
}

TEST(QabAnimation, DeadEndSwitchesTheObjectOffAtTheEndOfItsAction) {
    QabLib_Animation anim;
    anim.fastInit2();
    ASSERT_EQ(anim.SetAnimeData(threeActions(), 0), 1);
    anim.deadEnd = true;
    anim.setAnime(1, 0);
    // Action 1 has two steps, so the third call is the one that runs past its end. With deadEnd
    // set the object goes off there and does not return to a default action.
    for (int i = 0; i < 3; ++i) anim.proc();
    EXPECT_FALSE(anim.active);
    EXPECT_FALSE(anim.disp);
}

TEST(QabAnimation, MoveGlidesAtItsSpeedAndStopsExactlyOnTheGoal) {
    QabLib_Object o;
    o.fastInit2();
    o.active = true;
    o.move(100, 0, 10);
    for (int i = 0; i < 9; ++i) o.proc();
    EXPECT_FLOAT_EQ(o.x, 90);
    o.proc();
    EXPECT_EQ(o.x, 100);
    o.proc();
    EXPECT_EQ(o.x, 100);
    // The way is -30 and 40, a distance of 50. Seven steps of 7 cover 49, which leaves 1 for the
    // eighth; without the clamp it would overshoot the goal.
    o.move(70, 40, 7);  // 50 away: the eighth step is clamped on both axes
    for (int i = 0; i < 7; ++i) o.proc();
    EXPECT_NE(o.x, 70);
    o.proc();
    EXPECT_EQ(o.x, 70);
    EXPECT_EQ(o.y, 40);
    o.move(0, 0, 0);  // speed 0 halves the distance
    o.proc();
    EXPECT_FLOAT_EQ(o.x, 35);
}

// The rectangle (3, 4, 13, 24) doubles on every edge, and its width is right minus left, 26 - 6 =
// 20. A frame holds two rectangles, so index 2 is out of range and gives none, just like an unset
// one.
TEST(QabAnimation, HitRectanglesAreScaledAndUnsetOnesAreNone) {
    QabLib_Animation anim;
    anim.fastInit2();
    anim.SetAnimeScale(2);
    ASSERT_EQ(anim.SetAnimeData(smallRecord(), 0), 1);
    anim.setAnimeLoop(0);
    const auto r = anim.GetFlameRect(0);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (EdgeRect{6, 8, 26, 48}));
    EXPECT_EQ(r->width(), 20);
    EXPECT_FALSE(anim.GetFlameRect(1)) << "left 0";
    EXPECT_FALSE(anim.GetFlameRect(2));
    anim.animeTimer = -1;
    EXPECT_FALSE(anim.GetFlameRect(0)) << "no step current";
}

// One module 16 x 8 (the whole image) and one frame with one sprite at (5, 0), mirror code `mirror`.
Bytes oneSprite(uint8_t mirror) {
    return {1, 0, 0, 16, 8, 0, 1, 0,      0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 1, 0, 0,  5, 0, 0, mirror, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1};
}

// Mirroring flips the sprite about its own offset point: across, the box ends at 105 and starts at
// 105 - 16 = 89; upwards, it starts at 50 - 8 = 42. The picture is red on the left and blue on the
// right, so the sideways flip also brings blue to the left edge, while the vertical flip shows
// only in the position.
TEST(QabAnimationDraw, MirroredSpritesLandOnTheOtherSideOfTheBasePoint) {
    struct Case {
        uint8_t mirror;
        int left, top;         // expected pixel box of the 16 x 8 sprite, base point (100, 50)
        test::Rgb leftColour;  // colour at its left edge
    } cases[] = {{0, 105, 50, {255, 0, 0}}, {1, 89, 50, {0, 0, 255}}, {2, 105, 42, {255, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mirror));
        test::QabDrawRig rig(200, 200, 200, 200);
        QabLib_Animation anim;
        anim.fastInit2();
        ASSERT_EQ(anim.SetAnimeData(oneSprite(c.mirror), 0), 1) << anim.lastError();
        anim.setPosition(100, 50);
        anim.setAnimeLoop(0);
        Image pic = Image::blank(16, 8, 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = pic.at(x, y);
                p[0] = x < 8 ? 255 : 0, p[2] = x < 8 ? 0 : 255, p[3] = 255;
            }
        anim.SetImage(std::make_shared<QabLib_Image>(rig.engine().graphics().upload(pic)));
        rig.host().onDraw = [&](QabLib_Graphics& g) { anim.DrawAnimetion(g, 0.0f, 0.0f); };
        const Image f = rig.frame();
        // One sample lies just inside the left edge and the next two lie two pixels outside the
        // left and top edges, which pins the box on both sides.
        EXPECT_TRUE(test::near(test::pixel(f, c.left + 1, c.top + 4), c.leftColour, 8));
        EXPECT_TRUE(test::near(test::pixel(f, c.left - 2, c.top + 4), {0, 0, 0}));
        EXPECT_TRUE(test::near(test::pixel(f, c.left + 8, c.top - 2), {0, 0, 0}));
        // The recorded position is the base point, without the sprite's own offset of 5.
        EXPECT_EQ(anim.lastDrawX, 100);
        anim.hide = true;
        const Image hidden = rig.frame();
        EXPECT_TRUE(test::near(test::pixel(hidden, c.left + 1, c.top + 4), {0, 0, 0}))
            << "hide suppresses drawing";
    }
}

}  // namespace
}  // namespace tamago
