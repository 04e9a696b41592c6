// The back key (Escape) on every screen and in every state a player meets, run from the real scenes: on
// the title it opens the quit dialog and closes the dialog or the options; in a round it pauses and
// resumes; it closes the dish window and the full-size picture and leaves the collection and the result
// for the title; it does nothing during a scene change, the continue offer or a video ad.
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/Animator.h"
#include "game/round/RoundPause.h"
#include "game/shell/SceneChangeManager.h"
#include "tests/game/ShapeRig.h"

namespace tamago {
namespace {

using test::ShapeRig;

// Answers false for a missing object as well as for one switched off, itself or through a parent.
// The paths expected inactive below are also expected active in another case or step, which shows
// that they exist.
bool active(ShapeRig& rig, const std::string& path) {
    SceneObject* o = rig.engine().find(path);
    return o && o->activeInHierarchy();
}
// The -1 for a missing Animator differs from both 0 (closed) and 1 (open), so a check for "closed"
// fails on a wrong path instead of passing.
int on(ShapeRig& rig, const std::string& path) {
    auto* a = rig.at<Animator>(path);
    return a ? a->getInteger("On") : -1;
}
bool rectangleShown(ShapeRig& rig) {
    for (const auto& v : rig.ads().shownViews())
        if (v.kind == "rectangle") return true;
    return false;
}
// Needs both a fade under way and the right target: the first shows that a change has begun, the
// second which button or key it obeys.
bool fadingTo(const std::string& scene) {
    return SceneChangeManager::FadeState() > 0 && SceneChangeManager::SceneName() == scene;
}

void title(ShapeRig& rig) {
    rig.start("game_title", 300);
}
// The tap on the start canvas is what sets the round going; the "start canvas" case leaves it out
// on purpose.
void playing(ShapeRig& rig) {
    rig.start("game_main", 20);
    rig.tap("GameStartCanvas");
    rig.run(90);
}
// Lets the round run without input until the offer opens. The wait is bounded, so an offer that
// never comes shows up as a failed check in the case, not as a hang.
void offer(ShapeRig& rig) {
    playing(rig);
    rig.runUntil([&] { return active(rig, "RewardCanvas/Window"); }, 2400);
    rig.run(60);
}
// The save has to be written before the scene starts, because the icons are set up from it. Dish 0
// is unlocked so that the first icon has a window to open.
void collection(ShapeRig& rig) {
    rig.saveSet({"--unlock", "0"});
    rig.start("game_collection", 40);
}

// One row of the table: reach stops just short of the press being tested, though it may press back
// itself to get there, as the paused case does.
struct BackCase {
    const char* state;
    std::function<void(ShapeRig&)> reach;
    std::function<void(ShapeRig&)> check;  // after one press of the back key and a few frames
};

const BackCase kCases[] = {
    {"title", title,
     [](ShapeRig& rig) {
         EXPECT_EQ(on(rig, "AppQuitCanvas"), 1) << "the quit dialog opens";
         EXPECT_TRUE(rectangleShown(rig));
     }},
    {"title, quit dialog open",
     [](ShapeRig& rig) {
         title(rig);
         // This first press opens the dialog; the press under test is the second, which has to
         // close it.
         rig.back(30);
     },
     [](ShapeRig& rig) {
         EXPECT_EQ(on(rig, "AppQuitCanvas"), 0) << "the dialog closes";
         EXPECT_FALSE(rectangleShown(rig));
         EXPECT_EQ(rig.engine().sceneName(), "game_title") << "and the game goes on";
     }},
    {"title, options open",
     [](ShapeRig& rig) {
         title(rig);
         rig.tap("TitleCanvas/SafeArea/ButtonOptions");
         rig.run(30);
         ASSERT_EQ(on(rig, "OptionCanvas"), 1);
     },
     [](ShapeRig& rig) {
         EXPECT_EQ(on(rig, "OptionCanvas"), 0) << "the options close";
         EXPECT_EQ(on(rig, "AppQuitCanvas"), 0) << "and the quit dialog stays shut";
         // The fallback of -1 tells a key that was never written from a stored volume, so reading
         // 100 shows that closing wrote it.
         EXPECT_EQ(rig.engine().prefs().getInt("BgmVolume", -1), 100) << "closing stores the volumes";
     }},
    {"title, start pressed (fading)",
     [](ShapeRig& rig) {
         title(rig);
         rig.tap("TitleCanvas/SafeArea/ButtonStart");
     },
     [](ShapeRig& rig) {
         EXPECT_EQ(on(rig, "AppQuitCanvas"), 0) << "no dialog over a scene change";
         EXPECT_TRUE(fadingTo("game_main"));
     }},
    {"round, start canvas", [](ShapeRig& rig) { rig.start("game_main", 30); },
     [](ShapeRig& rig) {
         EXPECT_EQ(rig.engine().time().timeScale(), 0) << "the round pauses";
         EXPECT_TRUE(active(rig, "CanvasStop"));
     }},
    {"round, playing", playing,
     [](ShapeRig& rig) {
         EXPECT_EQ(rig.engine().time().timeScale(), 0) << "the round pauses";
         // The pause is held in two places, this flag and the time scale of 0; both have to change
         // together.
         EXPECT_TRUE(ButtonStop::isPaused);
         EXPECT_TRUE(active(rig, "CanvasStop"));
         EXPECT_TRUE(rectangleShown(rig));
     }},
    {"round, paused",
     [](ShapeRig& rig) {
         playing(rig);
         rig.back(10);
         // Needed because a back key that did nothing would leave the time scale at 1 and the
         // canvas off, and the check below would pass without any resume.
         ASSERT_EQ(rig.engine().time().timeScale(), 0);
     },
     [](ShapeRig& rig) {
         EXPECT_EQ(rig.engine().time().timeScale(), 1) << "the round resumes";
         EXPECT_FALSE(active(rig, "CanvasStop"));
         EXPECT_FALSE(rectangleShown(rig));
     }},
    {"round, retry pressed from the pause (fading)",
     [](ShapeRig& rig) {
         playing(rig);
         rig.back(10);
         rig.tap("CanvasStop/Retry");
     },
     [](ShapeRig& rig) {
         // Retry has to undo the pause's time scale of 0, and the back key must not set it again
         // while the fade runs.
         EXPECT_EQ(rig.engine().time().timeScale(), 1) << "no pause over a scene change";
         EXPECT_TRUE(fadingTo("game_main"));
     }},
    {"round, continue offer", offer,
     [](ShapeRig& rig) {
         // Rules out only a stopped clock; it makes no claim that the offer runs at the normal
         // scale of 1.
         EXPECT_NE(rig.engine().time().timeScale(), 0) << "the offer is not paused";
         EXPECT_FALSE(active(rig, "CanvasStop"));
         EXPECT_TRUE(active(rig, "RewardCanvas/Window")) << "and stays open";
     }},
    {"round, video ad of the continue",
     [](ShapeRig& rig) {
         offer(rig);
         rig.tap("RewardCanvas/Window/Accept");
         rig.runUntil([&] { return rig.ads().fullScreenShowing(); }, 120);
         ASSERT_TRUE(rig.ads().fullScreenShowing());
     },
     [](ShapeRig& rig) {
         EXPECT_TRUE(rig.ads().fullScreenShowing()) << "the ad stays";
         EXPECT_FALSE(active(rig, "CanvasStop")) << "the round does not pause under it";
     }},
    {"result", [](ShapeRig& rig) { rig.start("Scene/game_result", 30); },
     [](ShapeRig&) { EXPECT_TRUE(fadingTo("game_title")) << "back leaves for the title"; }},
    {"result, full-size picture",
     [](ShapeRig& rig) {
         rig.start("Scene/game_result", 30);
         rig.tap("Canvas/MiniArea/MiniButton");
         ASSERT_TRUE(active(rig, "ResultCanvas"));
     },
     [](ShapeRig& rig) {
         EXPECT_FALSE(active(rig, "ResultCanvas")) << "the picture closes";
         // One press does one thing: closing the picture must not also start the change to the
         // title, as back does on the bare result screen.
         EXPECT_EQ(SceneChangeManager::FadeState(), 0) << "and the screen stays";
     }},
    {"result, retry pressed (fading)",
     [](ShapeRig& rig) {
         rig.start("Scene/game_result", 30);
         // Retry leads to game_main and back to game_title, so the scene name in the check tells
         // which of the two won.
         rig.tap("Canvas/RetryButton");
     },
     [](ShapeRig&) { EXPECT_TRUE(fadingTo("game_main")) << "the player's retry stands"; }},
    {"collection", collection,
     [](ShapeRig&) { EXPECT_TRUE(fadingTo("game_title")) << "back leaves for the title"; }},
    {"collection, dish window",
     [](ShapeRig& rig) {
         collection(rig);
         // The icons stand in catalogue order, so the front child is dish 0, the one collection()
         // unlocked; a locked icon would open nothing.
         rig.tap(rig.engine().find("Canvas/ScrollView/Viewport/Content")->children().front()->path());
         rig.run(30);
         ASSERT_EQ(on(rig, "Canvas/EggInfoCanvas"), 1);
     },
     [](ShapeRig& rig) {
         EXPECT_EQ(on(rig, "Canvas/EggInfoCanvas"), 0) << "the window closes";
         EXPECT_EQ(SceneChangeManager::FadeState(), 0) << "and the screen stays";
     }},
};

// Takes each row through the same steps: reach the state, press back once, run a few frames,
// check.
TEST(BackKey, DoesWhatAPhonePlayerExpectsOnEveryScreenAndState) {
    for (const BackCase& c : kCases) {
        SCOPED_TRACE(c.state);
        // Built inside the loop, so that a dialog or pause left open by one case goes away with
        // its rig before the next begins.
        ShapeRig rig({"phone", 540, 960, {}});
        c.reach(rig);
        // An ASSERT inside reach leaves only that lambda. Without this line the press would land
        // in the wrong state; with it the whole test ends, later rows included.
        if (testing::Test::HasFatalFailure()) return;
        // Long enough for the key to take effect, yet short enough that a fade it started is still
        // running when fadingTo looks.
        rig.back(3);
        c.check(rig);
    }
}

}  // namespace
}  // namespace tamago
