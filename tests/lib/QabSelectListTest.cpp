// Selection lists: layout, item storage, drag scrolling with inertia and snapping stepped frame by
// frame, the thumb, track paging, press-and-release selection, extra items and the drawing order, with
// the real touch tracking of the system object.
#include <gtest/gtest.h>

#include <utility>

#include "tests/lib/QabScriptFixture.h"

namespace tamago::test {
namespace {

// A list of `items` one-column buttons 100 x 30 with 5 between rows (pitch 35), 3 rows visible at (0, 0):
// 100 x 100 on screen, the scroll track at x 100-180.
class SelectListTest : public GSystemTest {
  protected:
    // The clock is replaced by `now_`, which moves only when frame() adds to it, so inertia and
    // hold times come out the same on every run.
    void SetUp() override {
        GSystemTest::SetUp();
        gs().allInit(30);
        gs().setTickSource([this] { return now_; });
        make(10, 1);
    }
    // The capacity equals the number of entries, so the list is full once the loop ends. Item
    // number -1 appends. startProc comes last and makes the list active; a list closed by endProc
    // neither scrolls nor selects.
    void make(int items, int columns) {
        list.fastInit(items, 1, 1);
        list.setSize(100, 30);
        list.setSpace(5, 5);
        list.setRowColumn(3, columns);
        for (int i = 0; i < items; ++i) list.entryItem(-1, "item" + std::to_string(i));
        list.startProc();
    }

    // These three report to the system object on slot 0 with touch id 7. The list itself reacts
    // when frame() next runs.
    void press(int x, int y) { gs().touchesBegan(0, 7, x, y); }
    void move(int x, int y) { gs().touchesMoved(0, x, y); }
    void release(int x, int y) { gs().touchesEnded(0, 7, x, y); }
    // One frame as an owner runs it: latch the touches, ask for a choice, scroll.
    int32_t frame() {
        now_ += 33;
        // Latching comes first, or a release reported since the last frame would not be visible to
        // the two checks below.
        gs().setClicked();
        // Extra items are asked before the grid, and the grid is asked only when none of them was
        // chosen.
        int32_t chosen = list.checkExTouchSelect(gs());
        if (chosen < 0) chosen = list.checkTouchSelect(gs());
        // Scrolling runs after the choice, so a release is judged by the speed the previous frame
        // left behind.
        list.proc(gs());
        return chosen;
    }
    // The scroll position as top row and pixels past it. With a pitch of 35, {1, 5} means 40
    // pixels scrolled.
    std::pair<int32_t, int32_t> at() const { return {list.dispRow, list.movedY}; }

    int64_t now_ = 1000;
    RecordingList list;
};

TEST_F(SelectListTest, SevenItemsInTwoColumnsNeedFourRowsAndMovesStopAtTheEnds) {
    make(7, 2);
    // Seven items in two columns fill 4 rows. With 3 visible the top row can be 0 or 1, so a move
    // by 5 stops at 1 and still returns true.
    EXPECT_EQ(list.allRow, 4);
    EXPECT_TRUE(list.listMove(5));
    EXPECT_EQ(list.dispRow, 1);
    EXPECT_TRUE(list.listMove(-5));
    EXPECT_EQ(list.dispRow, 0);
}

TEST_F(SelectListTest, ItemRectanglesFollowTheGridAndTheScroll) {
    make(7, 2);
    list.setPosition(10, 20);
    list.listMove(1);
    // Item 5 sits in row 2, column 1. Scrolled by one row it shows in row 1, so its left edge is
    // 10 + 105 = 115 and its top 20 + 35 = 55. Indices 7 and -1 lie outside the seven items and
    // give no rectangle.
    const auto r = *list.getRectData(5);
    EXPECT_EQ(r, (EdgeRect{10 + 105, 20 + (2 - 1) * 35, 10 + 105 + 100, 20 + 35 + 30}));
    EXPECT_FALSE(list.getRectData(7));
    EXPECT_FALSE(list.getRectData(-1));
    EXPECT_EQ(list.WRow(), 6);
}

TEST_F(SelectListTest, ADragScrollsThenCoastsAndSnapsToTheNextRow) {
    press(50, 50);
    frame();
    EXPECT_EQ(at(), std::make_pair(0, 0));
    // Ten pixels up per frame.
    const std::pair<int32_t, int32_t> dragged[] = {{0, 10}, {0, 20}, {0, 30}, {1, 5}};
    // The finger goes from 50 to 40, 30, 20 and 10, a total of 10, 20, 30 and 40 pixels. At 40 the
    // offset passes the pitch of 35 and carries into row 1 with 5 left.
    for (int i = 0; i < 4; ++i) {
        move(50, 40 - 10 * i);
        frame();
        EXPECT_EQ(at(), dragged[i]) << "drag frame " << i;
    }
    // Released where the last move ended, so the speed stays at the 10 pixels of the last drag
    // frame.
    release(50, 10);
    // Coasting at 10, 7, 4.9 (then below 4: snap 3 a frame towards the nearer boundary, here the next row).
    const std::pair<int32_t, int32_t> coasting[] = {{1, 15}, {1, 22}, {1, 29}, {1, 32}, {1, 35}, {2, 0}};
    // As totals the steps are 50, 57, 64, 67, 70 and 70. The boundary is reached as {1, 35}, and
    // the following frame rewrites the same position as {2, 0}.
    for (int i = 0; i < 6; ++i) {
        frame();
        EXPECT_EQ(at(), coasting[i]) << "coast frame " << i;
    }
    EXPECT_EQ(list.moveSpeed, 0);
}

TEST_F(SelectListTest, InertiaDecaysBySevenTenthsAFrame) {
    press(50, 90);
    frame();
    move(50, 60);
    frame();
    move(50, 30);
    frame();
    release(50, 30);
    // Both drag frames moved 30 pixels. Repeated float multiplication gives about 21, 14.7 and
    // 10.29, following the list's own decay frame by frame.
    float expected = 30;
    for (int i = 0; i < 3; ++i) {
        frame();
        expected *= 0.7f;
        EXPECT_FLOAT_EQ(list.moveSpeed, expected) << "frame " << i;
    }
}

TEST_F(SelectListTest, PullingTheFirstRowDownLeavesAtMostThreePixels) {
    press(50, 20);
    frame();
    // The pulls of 10, 15 and 25 pixels add up to 50, yet the offset is held at -3 with row 0 on
    // top.
    for (int y : {30, 45, 70}) {
        move(50, y);
        frame();
        EXPECT_EQ(list.dispRow, 0);
        EXPECT_GE(list.movedY, -3) << "finger at " << y;
    }
    EXPECT_EQ(list.movedY, -3);
}

TEST_F(SelectListTest, ADragThatStartsOutsideDoesNotScrollButOneFromInsideFollowsOutside) {
    press(50, 300);
    frame();
    move(50, 200);
    frame();
    EXPECT_EQ(at(), std::make_pair(0, 0));
    // The first touch has to end and be latched before slot 0 is pressed again for the second
    // half.
    release(50, 200);
    frame();

    press(50, 90);
    frame();
    move(50, 60);
    frame();
    move(400, 30);  // well outside the list
    frame();
    // Vertical travel is 90 to 30, so 60 pixels: one row of 35 and 25 more. The x of 400 plays no
    // part once the drag began inside.
    EXPECT_EQ(at(), std::make_pair(1, 25));
}

TEST_F(SelectListTest, PressAndReleaseOnAnItemAtRestSelectsIt) {
    press(50, 40);  // item 1 spans y 35-65
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(list.getCursorPos(), 1);
    EXPECT_TRUE(list.touchNow) << "held items are highlighted";
    list.draw();
    // Entry 0 is the background and entry 1 is item 0, so entry 2 is the pressed item.
    EXPECT_EQ(list.calls[2], "button 1 item1 0,35 100x30 lit");
    EXPECT_FALSE(list.touchNow) << "the highlight is for one drawing";
    release(50, 42);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(list.getTargetName(), "item1");
}

TEST_F(SelectListTest, AReleaseWhileTheListStillCoastsSelectsNothing) {
    press(50, 90);
    frame();
    move(50, 70);
    frame();
    move(50, 50);
    frame();
    release(50, 50);
    EXPECT_EQ(frame(), -1);
    // The last drag frame moved 20 pixels, and one decay leaves about 14. The absolute value is
    // taken because the sign of the speed gives the direction.
    EXPECT_GE(std::abs(list.moveSpeed), list.minSpeed);
}

TEST_F(SelectListTest, ItemsThatCannotBeSelectedAreNotChosen) {
    list.setActiveFlag(1, false);
    press(50, 40);
    frame();
    release(50, 40);
    EXPECT_EQ(frame(), -1);
}

TEST_F(SelectListTest, TheThumbScrollsTheListWhereItIsDragged) {
    // Ten rows of 35 less the last gap make 345 pixels of content. Integer division gives a thumb
    // of 28, which leaves 100 - 28 = 72 to travel.
    EXPECT_EQ(list.getPinchHeight(), 100 * 100 / 345);
    press(120, 5);
    frame();
    EXPECT_EQ(list.pinchDrugger, 0);
    move(120, 64);  // thumb top at 64 - 14 = 50 of the 72 it can travel
    frame();
    EXPECT_EQ(list.getPinchY(), 50);
    // Seven rows can scroll, 245 pixels in all. At thumb position 50 that gives 245 * 50 / 72 =
    // 170, which is row 4 with 30 pixels over.
    const int t = 7 * 35 * 50 / 72;
    EXPECT_EQ(list.dispRow, t / 35);
    // The offset follows the thumb; coasting's snap nudges it by one step until the next frame.
    EXPECT_EQ(list.movedY, t % 35 + list.slipSpeed);
    // Far below the track, the thumb stops at 72, which maps to the full 245 pixels: row 7
    // exactly.
    move(120, 500);
    frame();
    EXPECT_EQ(list.getPinchY(), 72);
    EXPECT_EQ(at(), std::make_pair(7, 0));
    release(120, 500);
    frame();
    EXPECT_EQ(list.pinchDrugger, -1);
}

TEST_F(SelectListTest, HoldingTheTrackPagesAtOnceThenAfterHalfASecondEveryFrame) {
    press(120, 95);  // below the thumb
    frame();
    EXPECT_EQ(list.dispRow, 3);
    // Fifteen frames of 33 ms are 495 ms after the first page, just short of half a second. The
    // sixteenth makes 528 and pages again.
    for (int i = 0; i < 15; ++i) {
        frame();
        EXPECT_EQ(list.dispRow, 3) << "frame " << i;
    }
    frame();
    EXPECT_EQ(list.dispRow, 6);
    frame();
    // Another page of 3 would lead to row 9, but with 10 rows and 3 visible the top row stops at
    // 7.
    EXPECT_EQ(list.dispRow, 7);
    release(120, 95);
    frame();
    EXPECT_EQ(list.pageDrugger, -1);
}

TEST_F(SelectListTest, ATapOnAnExtraItemChoosesItAndSwitchesTouchOff) {
    list.setExItemNumber(2);
    list.entryExItem(0, "Back");
    list.entryExItem(1, "Help", 9);
    list.setExRect(0, 300, 300, 50, 50);
    list.setExRect(1, 400, 300, 50, 50);
    press(320, 320);
    EXPECT_EQ(frame(), -1);
    EXPECT_TRUE(list.exLight[0]);
    release(320, 320);
    // Extra items are numbered after the grid's ten items, so the first one answers 10. Choosing
    // it also disables touch on the system object.
    EXPECT_EQ(frame(), 10 + 0);
    EXPECT_FALSE(gs().isEnableTouch);
    EXPECT_EQ(list.getExData(1), 9);
    EXPECT_EQ(*list.getRectExData(1), (EdgeRect{400, 300, 450, 350}));
    EXPECT_FALSE(list.getRectExData(2));
}

TEST_F(SelectListTest, DrawingCoversTheVisibleRowsAndTheRowScrollingIn) {
    make(5, 1);
    list.setExItemNumber(1);
    list.entryExItem(0, "Back");
    list.setExRect(0, 300, 300, 50, 40);
    // Set directly, without a frame, so no snapping alters it. Rows shift up by 10: item 3 starts
    // at 3 * 35 - 10 = 95 and still shows, while item 4 would start at 130, below the list.
    list.movedY = 10;
    list.draw();
    EXPECT_EQ(list.calls,
              (std::vector<std::string>{
                  "buttonUnder 0,0 100x100", "button 0 item0 0,-10 100x30", "button 1 item1 0,25 100x30",
                  "button 2 item2 0,60 100x30", "button 3 item3 0,95 100x30", "buttonUpper 0,0 100x100",
                  "exUnder 300,300 50x40", "ex 0 Back 300,300 50x40", "exUpper 300,300 50x40"}));
    list.calls.clear();
    list.setDrawStyle(QabLib_SelectList::DRAW_STYLE_LIST);
    list.movedY = 0;
    list.draw();
    EXPECT_EQ(list.calls[1], "list 0 item0 0,0 100x30 lit") << "a list marks the cursor item";
    list.calls.clear();
    list.setDrawStyle(7);
    list.draw();
    EXPECT_EQ(list.calls.size(), 3u) << "no grid, only the extra item";
}

TEST_F(SelectListTest, MovingItemsKeepsNamesAndData) {
    make(4, 1);
    // Each item's data is its original index plus 100, so a name and its data can be checked to
    // travel together.
    for (int i = 0; i < 4; ++i) list.setData(i, 0, 100 + i);
    list.sortItem(0, 3);  // 3 0 1 2
    EXPECT_EQ(list.name_f[0][0], "item3");
    EXPECT_EQ(list.getData(1, 0), 100);
    EXPECT_TRUE(list.changeItem(0, 1));  // 0 3 1 2
    EXPECT_EQ(list.name_f[1][0], "item3");
    // Four items end at index 3, so 4 is refused.
    EXPECT_FALSE(list.changeItem(0, 4));
    list.cursorY = 3;
    // deleteItem returns the number of items left, whereas insertItem below returns the index it
    // filled. The order goes from 0 3 1 2 to 0 3 1, then 3 1, then new 3 1.
    EXPECT_EQ(list.deleteItem(3), 3);
    EXPECT_EQ(list.getCursorPos(), 2) << "the cursor moves to the new last item";
    EXPECT_EQ(list.deleteItem(0), 2);
    EXPECT_EQ(list.name_f[0][0], "item3");
    EXPECT_EQ(list.insertItem(0, "new"), 0);
    EXPECT_EQ(list.name_f[1][0], "item3");
    EXPECT_EQ(list.itemNumber, 3);
    std::vector<std::string> names(3);
    EXPECT_EQ(list.getNames(names, 0), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"new", "item3", "item1"}));
}

TEST_F(SelectListTest, AFullListRefusesMoreItems) {
    make(2, 1);
    EXPECT_EQ(list.entryItem(-1, "x"), -1);
    EXPECT_EQ(list.insertItem(0, "x"), -1);
    EXPECT_EQ(list.itemNumber, 2);
}

TEST_F(SelectListTest, ANewListIdPutsTheViewBackAtTheTop) {
    list.setListID(4);
    list.listMove(3);
    list.cursorY = 4;
    // The same id again keeps the scroll position; a different one resets both the top row and the
    // cursor.
    list.setListID(4);
    EXPECT_EQ(list.dispRow, 3);
    list.setListID(5);
    EXPECT_EQ(list.dispRow, 0);
    EXPECT_EQ(list.getCursorPos(), 0);
}

TEST_F(SelectListTest, AnInactiveListNeitherScrollsNorSelects) {
    list.endProc();
    press(50, 90);
    frame();
    move(50, 40);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(at(), std::make_pair(0, 0));
}

TEST_F(SelectListTest, EnteringOverAnItemReplacesItWithoutRaisingTheCount) {
    struct Case {
        int capacity;
        std::vector<int> entries;  // item numbers given to entryItem (-1 appends)
        int count;
    };
    const Case cases[] = {
        {3, {-1, -1, -1, 0, 1, 2, 0}, 3},  // overwriting a full list used to count past its capacity
        {3, {-1, 0, 0}, 1},
        {3, {-1, -1, 1}, 2},
        {3, {-1, 1}, 2},
        {2, {-1, -1, -1}, 2},
    };
    for (const Case& c : cases) {
        // Initialising again empties the list, so each case counts from zero. In {-1, 1} the
        // number 1 is the first free place and raises the count to 2, while in {-1, 0, 0} item 0
        // is replaced twice and the count stays 1.
        list.fastInit(c.capacity, 1, 1);
        for (size_t i = 0; i < c.entries.size(); ++i) list.entryItem(c.entries[i], "n" + std::to_string(i));
        EXPECT_EQ(list.itemNumber, c.count)
            << "capacity " << c.capacity << ", " << c.entries.size() << " entries";
        EXPECT_LE(list.itemNumber, c.capacity);
    }
}

TEST_F(SelectListTest, TouchThatAnExtraItemSwitchedOffComesBackWhenTheListCloses) {
    struct Case {
        const char* what;
        bool tapExtra;
        bool close;
        bool touchAfter;
    };
    const Case cases[] = {
        {"an extra item tapped, the list closed", true, true, true},
        {"an extra item tapped, the list still open", true, false, false},
        {"an item of the grid chosen, the list closed", false, true, true},
    };
    for (const Case& c : cases) {
        // The system object is shared by the cases, and the second one leaves touch off; without
        // this the third would have its press ignored.
        gs().enableTouch();
        make(3, 1);
        list.setExItemNumber(1);
        list.entryExItem(0, "Back");
        list.setExRect(0, 300, 300, 50, 50);
        // The point (320, 320) lies in the extra item and (50, 15) in item 0 of the grid.
        const int x = c.tapExtra ? 320 : 50, y = c.tapExtra ? 320 : 15;
        press(x, y);
        frame();
        release(x, y);
        // The extra item answers 3, after three grid items, and the grid item answers 0, so both
        // count as a choice.
        EXPECT_GE(frame(), 0) << c.what;
        if (c.close) list.endProc();
        EXPECT_EQ(gs().isEnableTouch, c.touchAfter) << c.what;
    }
}

}  // namespace
}  // namespace tamago::test
