// Touch and click tracking: classification at the end of a touch, the one-frame latch, the rectangle
// checks, the five slots, cancelling, the key pad and the debug rectangles.
#include <gtest/gtest.h>

#include "lib/core/QabLib_GSystem.h"
#include "tests/lib/GSystemFixture.h"

namespace tamago {
namespace {

class Touch : public test::GSystemTest {
  protected:
    // Time comes from `now`, which stands still unless a test adds to it. Hold times are therefore
    // exact to the millisecond.
    void SetUp() override {
        GSystemTest::SetUp();
        gs().allInit(60);
        gs().setTickSource([this] { return now; });
    }
    int64_t now = 1000;
};

// The latest moved point and the end point are kept apart because they decide different things:
// drift for a click is measured at the moved point, while an end point away from the start is
// enough for a flick.
struct Gesture {
    const char* name;
    int heldMs;
    int moveX, moveY;  // the latest point before the end, relative to the start
    int endX, endY;    // the end point, relative to the start
    bool click, release, flick;
};

// The cases fix the limits: a click needs less than 500 ms and less than 20 pixels of drift, a
// release less than 750 ms. The three flags are independent, so a 5 pixel move in 300 ms raises
// all of them.
TEST_F(Touch, EndOfATouchIsClassifiedByItsDurationAndDrift) {
    const Gesture cases[] = {
        {"still, 300 ms", 300, 0, 0, 0, 0, true, true, false},
        {"moved 5 px, 300 ms", 300, 5, 0, 5, 0, true, true, true},
        {"still, 600 ms", 600, 0, 0, 0, 0, false, true, false},
        {"still, 800 ms", 800, 0, 0, 0, 0, false, false, false},
        {"drift of exactly 20 px", 100, 0, 20, 0, 20, false, true, true},
        {"drift of 19 px", 100, 19, 0, 19, 0, true, true, true},
        {"ends 30 px away, latest point still", 100, 0, 0, 30, 0, true, true, true},
        {"499 ms", 499, 0, 0, 0, 0, true, true, false},
        {"500 ms", 500, 0, 0, 0, 0, false, true, false},
        {"749 ms", 749, 0, 0, 0, 0, false, true, false},
        {"750 ms", 750, 0, 0, 0, 0, false, false, false},
    };
    for (const Gesture& g : cases) {
        SCOPED_TRACE(g.name);
        gs().touchesBegan(2, 77, 100, 200);
        // With no offset no move is reported, so the latest point remains the start. That is how
        // the gesture ending 30 pixels away still counts as a click.
        if (g.moveX || g.moveY) gs().touchesMoved(2, 100 + g.moveX, 200 + g.moveY);
        now += g.heldMs;
        gs().touchesEnded(2, 77, 100 + g.endX, 200 + g.endY);
        gs().setClicked();
        EXPECT_EQ(gs().ppClicked[2], g.click);
        EXPECT_EQ(gs().ppReleased[2], g.release);
        EXPECT_EQ(gs().ppFlicked[2], g.flick);
        // A freed slot holds -1 and its timer 0, which also lets the next case begin on slot 2
        // again.
        EXPECT_EQ(gs().mTouch[2], -1) << "the slot is free again";
        EXPECT_EQ(gs().ppTimer[2], 0);
        if (g.click) {
            // The click is placed at the end point, not the start: the gesture ending 30 pixels
            // away clicks at (130, 200).
            EXPECT_EQ((std::pair{gs().ppClickX[2], gs().ppClickY[2]}),
                      (std::pair{100 + g.endX, 200 + g.endY}));
        }
        gs().setClicked();  // gone after one frame
        EXPECT_FALSE(gs().ppClicked[2] || gs().ppReleased[2] || gs().ppFlicked[2]);
    }
}

TEST_F(Touch, EventsShowAfterTheNextSetClickedForExactlyOneFrame) {
    gs().touchesBegan(0, 5, 10, 10);
    now += 50;
    gs().touchesEnded(0, 5, 10, 10);
    // The touch has ended, but its events wait for the next setClicked, so every check within one
    // frame sees the same state.
    EXPECT_EQ(gs().checkClickRect(0, 0, 20, 20), 0) << "not before setClicked";
    gs().setClicked();
    EXPECT_EQ(gs().checkClickRect(0, 0, 20, 20), 1);
    EXPECT_EQ(gs().checkClick(), 1);
    gs().setClicked();
    EXPECT_EQ(gs().checkClickRect(0, 0, 20, 20), 0) << "gone after the following frame";
}

TEST_F(Touch, RectangleBoundsAreInclusive) {
    struct Case {
        int x, y;
        // Both edges count, so a box at 100 with width 30 takes in 100 to 130, which is 31
        // positions. 99 and 131 are the first ones outside.
        int32_t expected;
    } cases[] = {{100, 100, 1}, {130, 130, 1}, {99, 110, 0}, {131, 110, 0}, {110, 131, 0}, {100, 99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click at " << c.x << "," << c.y);
        gs().touchesBegan(1, 9, c.x, c.y);
        now += 10;
        gs().touchesEnded(1, 9, c.x, c.y);
        gs().setClicked();
        EXPECT_EQ(gs().checkClickRect(100, 100, 30, 30), c.expected);
        EXPECT_EQ(gs().checkPushRect(100, 100, 30, 30), c.expected);
    }
}

TEST_F(Touch, ReleaseCountsAsAPushOnlyWhenItStartsAndEndsInside) {
    struct Case {
        const char* name;
        int sx, sy, ex, ey;
        int32_t push;
    } cases[] = {{"inside to inside", 110, 110, 120, 120, 1},
                 {"inside to outside", 110, 110, 200, 110, 0},
                 {"outside to inside", 10, 10, 110, 110, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gs().touchesBegan(0, 1, c.sx, c.sy);
        // The move makes the drift of the two crossing cases too large for a click, but a release
        // has no such limit. The answer therefore depends on where the touch starts and ends.
        gs().touchesMoved(0, c.ex, c.ey);
        now += 100;
        gs().touchesEnded(0, 1, c.ex, c.ey);
        gs().setClicked();
        EXPECT_EQ(gs().checkPushRect(100, 100, 30, 30), c.push);
    }
}

TEST_F(Touch, HoldIsSeenByStartAndTouchRectanglesWhileDown) {
    gs().touchesBegan(3, 44, 110, 110);
    gs().setClicked();
    EXPECT_EQ(gs().checkTouch(), 1);
    EXPECT_EQ(gs().checkStartRect(100, 100, 30, 30), 1);
    // A successful check leaves the matching slot in ctPP, so a caller can go on with the touch it
    // found.
    EXPECT_EQ(gs().ctPP, 3);
    EXPECT_EQ(gs().checkTouchRect(100, 100, 30, 30), 1);
    EXPECT_EQ(gs().checkTouchTapRect(100, 100, 30, 30), 1);
    gs().touchesMoved(3, 300, 300);
    EXPECT_EQ(gs().checkStartRect(100, 100, 30, 30), 1) << "the start point stays inside";
    EXPECT_EQ(gs().checkTouchRect(100, 100, 30, 30), 0) << "the latest point left";
    // ppMx is the distance from the start: 300 - 110 = 190.
    EXPECT_EQ(gs().ppMx[3], 190);
    EXPECT_EQ(gs().checkStartRectOne(3, 100, 100, 30, 30), 1);
    EXPECT_EQ(gs().checkStartRectOne(2, 100, 100, 30, 30), 0);
    EXPECT_EQ(gs().checkStartRectOne(5, 100, 100, 30, 30), 0) << "slot outside 0-4";
    EXPECT_EQ(gs().checkTouchRectOne(3, 290, 290, 20, 20), 1);
    // 2000 ms is far beyond the 750 ms limit for a release. The large rectangle below contains
    // both points, so position cannot be the reason for the 0.
    now += 2000;
    gs().touchesEnded(3, 44, 300, 300);
    gs().setClicked();
    EXPECT_EQ(gs().checkTouch(), 0);
    EXPECT_EQ(gs().checkPushRect(0, 0, 1000, 1000), 0) << "a long hold is no release";
}

TEST_F(Touch, TapRectAnswersTwoForAFreshClickEvenWithAnotherSlotPressedInside) {
    gs().touchesBegan(0, 1, 110, 110);  // held
    gs().touchesBegan(1, 2, 112, 112);
    now += 40;
    gs().touchesEnded(1, 2, 112, 112);
    gs().setClicked();
    // The held slot 0 alone would answer 1. The click on slot 1 takes precedence even though slot
    // 0 comes first, and ctPP names the clicked slot.
    EXPECT_EQ(gs().checkTouchTapRect(100, 100, 30, 30), 2);
    EXPECT_EQ(gs().ctPP, 1);
    EXPECT_EQ(gs().checkClickRectOne(0, 100, 100, 30, 30), 0);
    EXPECT_EQ(gs().checkClickRectOne(1, 100, 100, 30, 30), 1);
}

TEST_F(Touch, FiveSlotsAreTrackedApartAndMultiStartListsThemByPressTime) {
    const int order[] = {3, 0, 1};
    for (int slot : order) {
        gs().touchesBegan(slot, 10 + slot, 105 + slot, 105);
        // Each press gets its own stamp: slot 3 at 1000, slot 0 at 1010, slot 1 at 1020. The list
        // is sorted by these stamps and not by slot number.
        now += 10;
    }
    gs().touchesBegan(4, 14, 500, 500);  // outside the box
    EXPECT_EQ(gs().checkStartRectMulti(100, 100, 30, 30), 3);
    EXPECT_EQ(gs().ppNowNumber, 3);
    EXPECT_EQ((std::array{gs().ppNow[0], gs().ppNow[1], gs().ppNow[2]}), (std::array{3, 0, 1}));
    // A slot in use returns the id given at the press, here 10 plus the slot; the unused slot 2
    // returns -1.
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(gs().getMTouch(slot), slot == 2 ? -1 : 10 + slot);

    now += 10;
    // Slot 0 went down at 1010 and ends at 1040, short enough for a click. Its end takes it out of
    // the start list, leaving slots 3 and 1.
    gs().touchesEnded(0, 10, 105, 105);
    gs().setClicked();
    EXPECT_TRUE(gs().ppClicked[0]);
    EXPECT_FALSE(gs().ppClicked[1] || gs().ppClicked[3] || gs().ppClicked[4]) << "other slots stay down";
    EXPECT_EQ(gs().checkStartRectMulti(100, 100, 30, 30), 2);
}

TEST_F(Touch, EqualPressStampsKeepSlotOrder) {
    // The clock does not move between the presses, so all stamps are equal. Pressed as 4, 2, 0
    // they are listed as 0, 2, 4, which shows that order of arrival does not break a tie.
    for (int slot : {4, 2, 0}) gs().touchesBegan(slot, slot, 110, 110);
    EXPECT_EQ(gs().checkStartRectMulti(100, 100, 30, 30), 3);
    EXPECT_EQ((std::array{gs().ppNow[0], gs().ppNow[1], gs().ppNow[2]}), (std::array{0, 2, 4}));
}

TEST_F(Touch, CancelFreesTheSlotAndRaisesNothing) {
    gs().touchesBegan(1, 8, 110, 110);
    gs().touchesCancelled(1);
    EXPECT_EQ(gs().getMTouch(1), -1);
    EXPECT_EQ(gs().checkTouch(), 0);
    now += 10;
    gs().touchesEnded(1, 8, 110, 110);  // a late end for a freed slot is ignored
    gs().setClicked();
    EXPECT_EQ(gs().checkClick(), 0);
    EXPECT_EQ(gs().checkPushRect(0, 0, 500, 500), 0);
}

TEST_F(Touch, ClickCancelMakesTouchesNowDownCountForNothing) {
    gs().touchesBegan(0, 1, 110, 110);
    // Unlike touchesCancelled, this keeps the slot occupied with its id. The touch merely stops
    // counting, and its later end raises no click, release or flick.
    gs().clickCancel();
    EXPECT_EQ(gs().checkTouch(), 0);
    EXPECT_EQ(gs().getMTouch(0), 1) << "still held";
    now += 10;
    gs().touchesEnded(0, 1, 110, 110);
    gs().setClicked();
    EXPECT_FALSE(gs().ppClicked[0] || gs().ppReleased[0] || gs().ppFlicked[0]);
}

TEST_F(Touch, DisabledTouchAnswersZeroToEveryCheck) {
    gs().touchesBegan(0, 1, 110, 110);
    now += 10;
    gs().touchesEnded(0, 1, 110, 110);
    gs().setClicked();
    // Disabling hides the latched click without erasing it, so enabling touch within the same
    // frame makes it visible again.
    gs().disableTouch();
    EXPECT_EQ(gs().checkClick(), 0);
    EXPECT_EQ(gs().checkClickRect(100, 100, 30, 30), 0);
    EXPECT_EQ(gs().checkTouchTapRect(100, 100, 30, 30), 0);
    gs().enableTouch();
    EXPECT_EQ(gs().checkClickRect(100, 100, 30, 30), 1);
}

TEST_F(Touch, PpClrForgetsClicksAndReleasesButNotFlicks) {
    gs().touchesBegan(0, 1, 110, 110);
    now += 10;
    // Ending 5 pixels from the start sets the flick flag besides click and release, so all three
    // are up before ppClr.
    gs().touchesEnded(0, 1, 115, 110);
    gs().setClicked();
    gs().ppClr();
    EXPECT_FALSE(gs().ppClicked[0]);
    EXPECT_FALSE(gs().ppReleased[0]);
    EXPECT_TRUE(gs().ppFlicked[0]);
}

TEST_F(Touch, EnlargedPushRectangleGrowsMoreToTheRightAndBottom) {
    // checkPushRect(100, 100, 30, 30, true) tests (102, 102, 46, 46).
    struct Case {
        int x;
        // The enlarged box starts at 102 and its far edge 102 + 46 = 148 still counts; 101 and 149
        // are just outside.
        int32_t expected;
    } cases[] = {{101, 0}, {102, 1}, {148, 1}, {149, 0}};
    gs().setDebugRect(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Emptying the table first makes this check's rectangle entry 0 in each round.
        gs().drReset();
        gs().touchesBegan(0, 1, c.x, 120);
        now += 10;
        gs().touchesEnded(0, 1, c.x, 120);
        gs().setClicked();
        EXPECT_EQ(gs().checkPushRect(100, 100, 30, 30, true), c.expected);
        EXPECT_EQ(gs().drRectNumber, 1);
        EXPECT_EQ(gs().drRect[0], (std::array<int32_t, 5>{2, 102, 102, 46, 46}));
    }
}

TEST_F(Touch, DebugRectanglesRecordEachCheckWithItsColourCode) {
    gs().setDebugRect(true);
    gs().checkTouchRect(1, 2, 3, 4);
    gs().checkClickRect(5, 6, 7, 8);
    gs().checkPushRect(9, 10, 11, 12);
    gs().checkStartRect(13, 14, 15, 16);
    // This check records two rectangles, one with code 0 and one with code 1, so five calls leave
    // six entries.
    gs().checkTouchTapRect(17, 18, 19, 20);
    ASSERT_EQ(gs().drRectNumber, 6);
    const int codes[] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gs().drRect[size_t(i)][0], codes[i]) << i;
    // 400 more on top of the 6 would make 406; the table stops at 256 and drops the rest.
    for (int i = 0; i < 400; ++i) gs().drSet(0, i, 0, 1, 1);
    EXPECT_EQ(gs().drRectNumber, 256) << "a frame never records more than the table holds";
    gs().drReset();
    EXPECT_EQ(gs().drRectNumber, 0);
    // With recording off a check still runs but adds no entry.
    gs().setDebugRect(false);
    gs().checkClickRect(0, 0, 1, 1);
    EXPECT_EQ(gs().drRectNumber, 0);
}

TEST_F(Touch, BackKeyIsReportedOnceEvenWhenReleasedBeforeTheRead) {
    // The press is remembered until it is read, so a key that goes down and up between two reads
    // is not lost. The second read finds it neither pending nor held and gives 0.
    gs().keyPressed(QabLib_GSystem::kEscapeKey);
    gs().keyReleased(QabLib_GSystem::kEscapeKey);
    EXPECT_EQ(gs().getKeyPadState(), QabLib_GSystem::pushBack);
    EXPECT_EQ(gs().getKeyPadState(), 0);
    EXPECT_TRUE(gs().fPBtn);
    gs().keyPressed(65);
    EXPECT_EQ(gs().getKeyPadState(), 0) << "only Escape is a key-pad key";
    // Without a keyReleased the key stays down, and each read reports it until flushKeyState
    // forgets the hold as well.
    gs().keyPressed(QabLib_GSystem::kEscapeKey);
    EXPECT_EQ(gs().getKeyPadState(), QabLib_GSystem::pushBack);
    EXPECT_EQ(gs().getKeyPadState(), QabLib_GSystem::pushBack) << "still held";
    gs().flushKeyState();
    EXPECT_EQ(gs().getKeyPadState(), 0);
}

TEST(TouchUtility, ReturnPosGoesBackAndForth) {
    // For 4 the pattern repeats every 8 steps: 0 to 3 rising, then 7 - t falling, so t = 5 gives
    // 2. Both ends appear twice in a row, and t = 8 starts again at 0.
    const int32_t expected[] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1};
    for (int t = 0; t < 10; ++t) EXPECT_EQ(QabLib_GSystem::getReturnPos(t, 4), expected[t]) << "t = " << t;
}

}  // namespace
}  // namespace tamago
