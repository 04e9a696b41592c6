// Pausing and resuming with the pause button and by going to the background, and the pause canvas's
// exits; presses during a scene fade are ignored.
#include <gtest/gtest.h>

#include "tests/game/RoundTestSupport.h"

namespace tamago::roundtest {
namespace {

void expectPaused(RoundRig& rig, bool paused, const std::string& what) {
    // A check for not paused demands full speed, so a slow motion of 0.6 left over would fail it
    // as well.
    EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), paused ? 0.0f : 1.0f) << what;
    EXPECT_EQ(rig.pauseCanvas->activeSelf(), paused) << what;
    EXPECT_EQ(rig.ads.rectangleShown(), paused) << what;
    EXPECT_EQ(ButtonStop::isPaused, paused) << what;
}

TEST(RoundPause, ThePauseButtonTogglesAndResumeGoesBackToFullSpeed) {
    RoundRig rig;
    rig.frames(2);
    rig.stop->OnClick();
    expectPaused(rig, true, "first press");
    rig.frame();
    EXPECT_STREQ(rig.gm->phase(), "paused");
    rig.stop->OnClick();
    expectPaused(rig, false, "second press");

    // The round can be in slow motion when the pause begins; resuming sets the scale to 1 and does
    // not bring the 0.6 back.
    rig.engine->time().setTimeScale(0.6f);
    rig.stop->OnClickPause();
    rig.stop->OnClickRestart();
    expectPaused(rig, false, "resume from slow motion");
}

TEST(RoundPause, BackgroundPausesDuringPlayOnlyAndStaysPaused) {
    RoundRig rig;
    rig.frames(2);
    rig.background();
    rig.frame();
    expectPaused(rig, true, "background during play");
    // A second trip to the background must not act as a toggle, as a second press of the button
    // does.
    rig.background();
    rig.frame();
    expectPaused(rig, true, "background while paused");
    rig.platform.app.push_back(AppEvent::Resume);
    rig.frame();
    expectPaused(rig, true, "coming back changes nothing");
}

TEST(RoundPause, BackgroundDuringTheOfferDoesNothing) {
    RoundRig rig({.videoLoaded = true});
    rig.holdScheduler();
    for (int i = 0; i < 4; ++i) rig.strike(2);
    // After this frame the offer is open and rewardFinish is false. A trip to the background then
    // neither stops time nor shows the pause canvas, so the slow motion of the break stays at 0.6.
    rig.frame();
    ASSERT_FALSE(GameMainController::rewardFinish);
    rig.background();
    rig.frame();
    EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), 0.6f);
    EXPECT_FALSE(rig.pauseCanvas->activeSelf());
}

TEST(RoundPause, PressesAndBackgroundDuringAFadeAreIgnored) {
    RoundRig rig;
    rig.frames(2);
    SceneChangeManager::Instance(*rig.engine)->changeScene("game_main", -1);
    rig.frame();
    ASSERT_TRUE(SceneChangeManager::Instance(*rig.engine)->isFade());
    rig.stop->OnClick();
    rig.background();
    rig.frame();
    expectPaused(rig, false, "during a fade");
    // In play the timer loses a sixtieth of a second per frame, so an unchanged value shows that
    // it was not run down.
    const double next = rig.gm->nextAttackTime;
    rig.frame();
    EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, next) << "the round stands while a fade runs";
}

// The pause canvas's two exits, by the scene each leaves for.
struct PauseExit {
    const char* scene;
    // A member pointer, so that both exits run through the same checks; each rig calls it on its
    // own controller.
    void (GameMainController::*exit)();
};
const PauseExit kPauseExits[] = {{"game_main", &GameMainController::RetryGameScreen},
                                 {"game_title", &GameMainController::ReturnTitleScreen}};

TEST(RoundPause, RetryAndTitleLeaveAtFullSpeedWithTheRectangleHidden) {
    for (const PauseExit c : kPauseExits) {
        RoundRig rig;
        rig.frames(2);
        rig.stop->OnClick();
        (rig.gm->*c.exit)();
        // The exit has to undo the pause's scale of 0 itself, since no resume is pressed on this
        // way out.
        EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), 1) << c.scene;
        EXPECT_FALSE(rig.ads.rectangleShown()) << c.scene;
        EXPECT_EQ(SceneChangeManager::SceneName(), c.scene);
        EXPECT_FLOAT_EQ(SceneChangeManager::fadeTime, 0.5f);
        EXPECT_STREQ(rig.gm->phase(), "leaving");
        // A second exit during the fade is ignored.
        rig.frame();
        // After a retry this asks for game_title, so an unchanged name shows that the second
        // request was dropped.
        rig.gm->ReturnTitleScreen();
        EXPECT_EQ(SceneChangeManager::SceneName(), c.scene);
    }
}

TEST(RoundPause, RetryOrTitleFromThePauseAfterABreakWithoutAnOfferWinsOverTheWayToTheResult) {
    for (const PauseExit c : kPauseExits) {
        RoundRig rig;  // no video loaded: the break leaves for the result half a second later
        rig.frames(2);
        rig.holdScheduler();
        for (int i = 0; i < 4; ++i) rig.strike(2);
        ASSERT_TRUE(rig.gm->captureFlag) << c.scene;
        // Without an offer the round can still be paused after the break, which leaves the way to
        // the result pending while the player chooses an exit.
        rig.background();
        rig.frame();
        ASSERT_FLOAT_EQ(rig.engine->time().timeScale(), 0) << c.scene;
        (rig.gm->*c.exit)();
        // The exit sets full speed, at which 45 frames are 0.75 s, well beyond the wait of 0.5 s.
        for (int f = 0; f < 45; ++f) {  // past the half second the way to the result had left
            rig.frame();
            ASSERT_EQ(SceneChangeManager::SceneName(), c.scene) << "frame " << f;
        }
        EXPECT_FLOAT_EQ(SceneChangeManager::fadeTime, 0.5f) << c.scene;
    }
}

}  // namespace
}  // namespace tamago::roundtest
