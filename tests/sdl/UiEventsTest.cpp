// Click semantics of the event system, driven by input scripts on a headless platform.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"
#include "engine/world/BoxCollider2D.h"
#include "engine/world/Camera.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago {
namespace {

// Plays scripted pointer input through a headless engine and checks which clicks, drags and value
// changes reach the widgets. UiRig parses the script, builds a canvas with three buttons and a
// scroll view, and wires every button to one Counter through the component registry. Each test
// then advances the engine frame by frame and reads the counter, the scroll position or the
// slider. Script frames count from 1, so run(2) has already handled an event marked "at 2".
// Objects a test adds itself must be in place before the frame in which its script first touches
// them.
class Counter : public Component {
  public:
    int hits = 0;
    float last = -1;
    void Hit() { ++hits; }
    void Value(float v) {
        ++hits;
        last = v;
    }
};

// Implements both pointer interfaces, so the world test can tell a press that never arrived from a
// press that arrived without completing a click.
class WorldTouch : public Component, public PointerDownHandler, public PointerClickHandler {
  public:
    int downs = 0, clicks = 0;
    void onPointerDown(const PointerEvent&) override { ++downs; }
    void onPointerClick(const PointerEvent&) override { ++clicks; }
};

// A 640 x 1136 canvas: buttons A (upper middle) and B (lower middle), a scroll view near the bottom
// holding button C. In window pixels from the top-left: A at (320, 368), B at (320, 768), C at (320, 978).
class UiRig {
  public:
    explicit UiRig(const std::string& script) : platform_(640, 1136) {
        InputScript s;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor. A script that fails to parse is therefore reported, but the rig is
        // still built.
        EXPECT_TRUE(InputScript::parse(script, s, error)) << error;
        platform_.setScript(std::move(s));
        engine_ = std::make_unique<Engine>(EngineConfig{dir_.path(), dir_.path() / "data"}, &platform_);
        registerUiKinds(engine_->registry());
        // The op names registered here are the ones call() looks up. This has to happen before
        // find("Counter") below, and that in turn before the first call().
        engine_->registry().add<Counter>("Counter").op("Hit", &Counter::Hit).op("Value", &Counter::Value);
        ui_ = installUi(*engine_);

        SceneObject& root = engine_->createObject("Canvas");
        root.add<Canvas>();
        raycaster = &root.add<GraphicRaycaster>();
        group = &root.add<CanvasGroup>();
        SceneObject& counters = engine_->createObject("Counters");
        a = &counters.add<Counter>();
        counterKind_ = engine_->registry().find("Counter");

        buttonA = &addButton(root, "A", {0, 200}, {200, 100});
        buttonB = &addButton(root, "B", {0, -200}, {200, 100});
        SceneObject& view = element(root, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -450}, {300, 200});
        // The flick tests press at y 1100, below C's lower edge at 1018, so this image is the only
        // graphic under the pointer there.
        view.add<UIImage>();
        scroll = &view.add<ScrollRect>();
        // Stretched to the view's width, hung from its top edge and 600 tall. With a 200 tall view
        // that leaves 400 units of scrolling.
        SceneObject& content = element(view, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 600}, {0.5f, 1});
        scroll->content = &content;
        // The view spans window y 918 to 1118. C hangs 20 below the content's top and is 80 tall,
        // so it covers 938 to 1018 with its centre at 978.
        buttonC = &addButton(content, "C", {0, -20}, {200, 80}, {0.5f, 1}, {0.5f, 1});
        // All three buttons raise the same counter, so hits is the total over A, B and C and does
        // not tell which one was clicked.
        buttonA->onClick.push_back(call(counters, "Hit"));
        buttonB->onClick.push_back(call(counters, "Hit"));  // a click on B counts as well: none is expected
        buttonC->onClick.push_back(call(counters, "Hit"));
        counterObject = &counters;
    }

    // Builds the callback record by hand: target object, component kind and operation. It
    // dereferences counterKind_, so it works only after the constructor has looked the kind up.
    OpCall call(SceneObject& target, const char* op) {
        OpCall c;
        c.target = &target;
        c.kind = counterKind_;
        c.op = counterKind_->op(op);
        return c;
    }
    SceneObject& element(SceneObject& parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size,
                         Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject& o = engine_->createObject(name, &parent);
        o.rect() = {aMin, aMax, pos, size, pivot};
        return o;
    }
    // Uses one point for both anchors, so the button keeps its given size whatever the parent's
    // size. Positions run upwards: 200 above the centre of a 1136 tall window is window y 568 -
    // 200 = 368.
    Button& addButton(SceneObject& parent, const char* name, Vec2 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f},
                      Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject& o = element(parent, name, anchor, anchor, pos, size, pivot);
        o.add<UIImage>();
        return o.add<Button>();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine_->runFrame();
    }
    Engine& engine() { return *engine_; }

    // These pointers refer to objects that live in the engine, so they must not be used after the
    // rig is gone.
    GraphicRaycaster* raycaster;
    CanvasGroup* group;
    Counter* a;
    Button *buttonA, *buttonB, *buttonC;
    ScrollRect* scroll;
    SceneObject* counterObject;

  private:
    // Members are destroyed in reverse order: the UI handle goes first, then the engine, and only
    // then the platform and the directory that the engine was given. Keep this order when adding
    // members.
    test::TempDir dir_;
    HeadlessPlatform platform_;
    std::unique_ptr<Engine> engine_;
    UiHandle ui_;
    const ComponentKind* counterKind_ = nullptr;
};

// One row of the click table: a script, four switches that can each block A, and the expected
// total of clicks.
struct ClickCase {
    const char* name;
    const char* script;
    bool buttonEnabled = true, buttonInteractable = true, groupInteractable = true, raycasterOn = true;
    int clicks;
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const ClickCase& c) {
    return os << c.name;
}

class ClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTest, Clicks) {
    const ClickCase& c = GetParam();
    UiRig rig(c.script);
    // The switches are set after the rig is built but before any frame runs, so they are in force
    // when the earliest press arrives in frame 2.
    rig.buttonA->setEnabled(c.buttonEnabled);
    rig.buttonA->interactable = c.buttonInteractable;
    rig.group->interactable = c.groupInteractable;
    rig.raycaster->setEnabled(c.raycasterOn);
    // The latest release in the table is in frame 6, so eight frames play every script to its end
    // with two to spare.
    rig.run(8);
    EXPECT_EQ(rig.a->hits, c.clicks) << c.name;
}

// Test names may hold only letters, digits and underscores, so the suffix is the row's index; the
// readable name appears in the failure message instead. The last row expects 2 because A's release
// and B's press share frame 4 and both clicks must still count.
INSTANTIATE_TEST_SUITE_P(
    Table, ClickTest,
    ::testing::Values(
        ClickCase{"press and release on A", "at 2 press 320 368\nat 3 release 320 368\n", true, true, true,
                  true, 1},
        ClickCase{"tap on A", "at 2 tap 330 380\n", true, true, true, true, 1},
        ClickCase{"press on A, release on B", "at 2 press 320 368\nat 3 move 320 768\nat 4 release 320 768\n",
                  true, true, true, true, 0},
        ClickCase{"press on B, release on A", "at 2 press 320 768\nat 3 move 320 368\nat 4 release 320 368\n",
                  true, true, true, true, 0},
        ClickCase{"press on A, wander off and back",
                  "at 2 press 320 368\nat 3 move 320 768\nat 4 move 320 370\nat 5 release 320 370\n", true,
                  true, true, true, 1},
        ClickCase{"tap beside every button", "at 2 tap 40 40\n", true, true, true, true, 0},
        ClickCase{"button not interactable", "at 2 tap 320 368\n", true, false, true, true, 0},
        ClickCase{"button component disabled", "at 2 tap 320 368\n", false, true, true, true, 0},
        ClickCase{"canvas group not interactable", "at 2 tap 320 368\n", true, true, false, true, 0},
        ClickCase{"raycaster off", "at 2 tap 320 368\n", true, true, true, false, 0},
        ClickCase{"release on A and press on B in one frame, release on B later",
                  "at 2 press 320 368\nat 4 release 320 368\nat 4 press 320 768\nat 6 release 320 768\n",
                  true, true, true, true, 2}),
    [](const ::testing::TestParamInfo<ClickCase>& i) { return "Case" + std::to_string(i.index); });

TEST(UiScroll, ADragInsideTheScrollViewCancelsTheClickAndMovesTheContent) {
    UiRig rig("at 2 press 320 978\nat 3 move 320 975\nat 4 move 320 940\nat 5 release 320 940\n");
    // Without inertia the content stays where the drag left it, so the offset can be compared with
    // the pointer's path.
    rig.scroll->inertia = false;
    rig.run(3);
    EXPECT_TRUE(rig.buttonC->isPressed());  // 3 pixels: not a drag yet
    // Frame 4 moves the pointer to 38 pixels from the press, and frame 5 releases it while it is
    // still over C (938 to 1018). Only the drag can therefore have prevented the click.
    rig.run(2);
    EXPECT_FALSE(rig.buttonC->isPressed());  // the scroll view took the pointer
    EXPECT_EQ(rig.a->hits, 0);
    // Dragged 38 pixels up at scale 1; the content follows (within bounds: 600 tall in a 200 view).
    EXPECT_NEAR(rig.scroll->content->rect().anchoredPosition.y, 38, 0.5);
}

// The pointer ends 2 pixels across and 3 up from the press. The content must stay at exactly 0, so
// movement under the threshold is not applied to it either.
TEST(UiScroll, AMoveBelowTheDragThresholdStillClicks) {
    UiRig rig("at 2 press 320 978\nat 3 move 322 975\nat 4 release 322 975\n");
    rig.run(6);
    EXPECT_EQ(rig.a->hits, 1);
    EXPECT_EQ(rig.scroll->content->rect().anchoredPosition.y, 0);
}

// The pointer climbs 20 pixels a frame for three frames and is released in the next, so the view
// still has speed to carry on with.
TEST(UiScroll, AFlickKeepsGlidingThenStopsInsideTheBounds) {
    UiRig rig(
        "at 2 press 320 1100\nat 3 move 320 1080\nat 4 move 320 1060\nat 5 move 320 1040\nat 6 release 320 "
        "1040\n");
    rig.run(6);
    const float atRelease = rig.scroll->content->rect().anchoredPosition.y;
    rig.run(10);
    const float later = rig.scroll->content->rect().anchoredPosition.y;
    EXPECT_GT(later, atRelease + 5);
    // Long enough for the glide to die out; the velocity must then be exactly zero, not merely
    // small.
    rig.run(600);
    EXPECT_LE(rig.scroll->content->rect().anchoredPosition.y, 400.01f);  // content 600 - view 200
    EXPECT_EQ(rig.scroll->velocity().y, 0);
}

// The same strokes as the flick above, but the pointer rests from frame 5 to the release in frame
// 30. The speed of the earlier moves must be forgotten by then.
TEST(UiScroll, AFlickHeldStillBeforeTheReleaseDoesNotGlide) {
    UiRig rig(
        "at 2 press 320 1100\nat 3 move 320 1080\nat 4 move 320 1060\nat 5 move 320 1040\nat 30 release 320 "
        "1040\n");
    rig.run(31);
    const float atRelease = rig.scroll->content->rect().anchoredPosition.y;
    rig.run(30);
    EXPECT_NEAR(rig.scroll->content->rect().anchoredPosition.y, atRelease, 0.5f);
    EXPECT_EQ(rig.scroll->velocity().y, 0);
}

TEST(UiSlider, DragSetsTheValueAndCallsOnlyOnChange) {
    // Slider 400 wide centred on the screen (x 120..520), at window y 568.
    UiRig rig("at 2 press 220 568\nat 3 move 420 568\nat 4 move 420 568\nat 5 release 420 568\n");
    SceneObject& root = *rig.engine().find("Canvas");
    SceneObject& track = rig.element(root, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
    track.add<UIImage>();
    Slider& slider = track.add<Slider>();
    slider.onValueChanged.push_back(rig.call(*rig.counterObject, "Value"));
    // The press alone sets the value, before any move: (220 - 120) / 400 = 0.25. That is the first
    // change and the first call.
    rig.run(2);
    EXPECT_NEAR(slider.value, 0.25f, 1e-3);
    EXPECT_EQ(rig.a->hits, 1);
    // The move to x 420 gives (420 - 120) / 400 = 0.75 and the second call.
    rig.run(4);
    EXPECT_NEAR(slider.value, 0.75f, 1e-3);
    EXPECT_NEAR(rig.a->last, 0.75f, 1e-3);
    EXPECT_EQ(rig.a->hits, 2);  // the repeated move to the same place changed nothing
    // Values set from code are limited too: 3 ends up as the upper bound 1.
    slider.setValue(3);
    EXPECT_EQ(slider.value, 1);
}

TEST(UiSlider, FollowsSmallMovesWithoutWaitingForTheDragThreshold) {
    // Slider 400 wide centred on the screen (x 120..520): 4 pixels are a hundredth of its length.
    UiRig rig("at 2 press 220 568\nat 3 move 224 568\nat 4 release 224 568\n");
    SceneObject& root = *rig.engine().find("Canvas");
    SceneObject& track = rig.element(root, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
    track.add<UIImage>();
    Slider& slider = track.add<Slider>();
    rig.run(2);
    EXPECT_NEAR(slider.value, 0.25f, 1e-3);
    // One more frame handles the 4 pixel move: (224 - 120) / 400 = 0.26. The scroll view, by
    // contrast, waits for its threshold before it follows.
    rig.run(1);
    EXPECT_NEAR(slider.value, 0.26f, 1e-3);
}

TEST(UiWorld, SpritesWithAColliderGetPointerEventsOnlyWhenNoUiIsHit) {
    // The world button sits under A (upper middle) and at the screen's left edge, clear of the UI.
    UiRig rig("at 2 tap 320 368\nat 4 tap 40 368\n");
    SceneObject& cam = rig.engine().createObject("Camera");
    // Half the view's height is 5.68 units, so 11.36 units fill 1136 pixels and one unit is 100
    // pixels.
    cam.add<Camera>().orthographicSize = 5.68f;
    SceneObject& sprite = rig.engine().createObject("WorldButton");
    sprite.setLocalPosition({0, 2, 0});
    // At 100 pixels a unit the box is 640 x 100 pixels centred on window y 368. It covers the full
    // width, so both taps fall on it, but only the first, at x 320, also hits A (x 220 to 420).
    sprite.add<BoxCollider2D>().size = {6.4f, 1.0f};
    WorldTouch& touch = sprite.add<WorldTouch>();
    rig.run(3);
    EXPECT_EQ(rig.a->hits, 1);
    EXPECT_EQ(touch.downs, 0);
    rig.run(3);
    EXPECT_EQ(touch.downs, 1);
    EXPECT_EQ(touch.clicks, 1);
}

}  // namespace
}  // namespace tamago
