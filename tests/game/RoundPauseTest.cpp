// Pausing and resuming with the pause button and by going to the background, and the pause canvas's
// exits; presses during a scene fade are ignored.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// The pause canvas lies under the continue window: open together, neither answers. Never both.
bool pauseUnderTheContinue(RoundRig& rig) {
    return rig.pauseCanvas->activeSelf() && rig.gm->rewardVideo && rig.gm->damegeCount > 3;
}

// The back key in each frame around the one the fourth crack lands in, with and without a video to
// offer: the round always reaches the result, and the pause canvas never opens under the offer.
TEST(RoundPause, BackAroundTheBreakNeverLocksTheRound) {
    for (const bool video : {false, true})
        for (int backAt = -2; backAt <= 2; ++backAt) {
            const std::string c = std::string(video ? "video ready" : "no video") + ", back at break" +
                                  (backAt < 0 ? "" : "+") + std::to_string(backAt);
            RoundRig rig({.videoLoaded = video});
            rig.frames(2);
            rig.holdScheduler();
            for (int i = 0; i < 3; ++i) rig.strike(2);
            ASSERT_EQ(rig.gm->damegeCount, 3) << c;
            for (int f = -2; f <= 3; ++f) {
                if (f == 0) rig.arm->OkanAttackFlag = true;  // the strike lands in this frame
                if (f == backAt) rig.platform.input.push_back({InputEvent::Type::Back, {}});
                rig.frame();
                ASSERT_FALSE(pauseUnderTheContinue(rig)) << c << ", frame " << f;
            }
            // A player who paused resumes with the key; the strike lands then.
            if (rig.pauseCanvas->activeSelf()) rig.platform.input.push_back({InputEvent::Type::Back, {}});
            rig.frames(3);
            rig.arm->OkanAttackFlag = false;
            ASSERT_EQ(rig.gm->damegeCount, 4) << c;
            for (int f = 0; f < 1200 && SceneChangeManager::SceneName() != "Scene/game_result"; ++f) {
                if (!rig.gm->captureFlag && rig.window->window->activeSelf()) rig.gm->No();  // declined
                rig.frame();
                ASSERT_FALSE(pauseUnderTheContinue(rig)) << c << ", frame " << f;
            }
            EXPECT_EQ(SceneChangeManager::SceneName(), "Scene/game_result") << c << ": the round is locked";
            EXPECT_EQ(rig.gm->rewardVideo, video) << c;
        }
}

// Away during the continue: the offer's fade and the god, the wait for the video and the restore all
// stand still, without a pause canvas (the continue window is on top), and go on at their own speed
// when the app comes back.
TEST(RoundPause, BackgroundStopsTheContinueInEveryPhaseAndTheReturnGoesOn) {
    struct Phase {
        const char* name;
        std::function<bool(RoundRig&)> reach;
    };
    const auto question = [](RoundRig& r) {
        for (int f = 0; f < 600 && !r.window->window->activeSelf(); ++f) r.frame();
        return r.window->window->activeSelf();
    };
    const auto restoring = [&](RoundRig& r) {
        if (!question(r)) return false;
        r.window->AdsPlay();
        r.ads.finishVideo(true);
        r.frames(20);
        return r.window->godMode;
    };
    const Phase phases[] = {
        {"the offer fading in", [](RoundRig& r) { return r.frames(10), r.window->animationFlag; }},
        {"the god coming down",
         [](RoundRig& r) {
             for (int f = 0; f < 600 && r.window->animationFlag; ++f) r.frame();
             r.frames(5);
             return !r.window->animationFlag && !r.window->window->activeSelf();
         }},
        {"the question", question},
        {"the video",
         [&](RoundRig& r) { return question(r) && (r.window->AdsPlay(), r.ads.video.shows == 1); }},
        {"the god rising", restoring},
        {"the egg restored, the fade out",
         [&](RoundRig& r) {
             if (!restoring(r)) return false;
             for (int f = 0; f < 1200 && r.engine->time().timeScale() != 1; ++f) r.frame();
             return r.engine->time().timeScale() == 1 && r.gm->damegeCount == 4;
         }},
    };
    for (const Phase& p : phases) {
        RoundRig rig({.videoLoaded = true});
        rig.frames(2);
        rig.holdScheduler();
        for (int i = 0; i < 4; ++i) rig.strike(2);
        ASSERT_TRUE(p.reach(rig)) << p.name;
        const float scale = rig.engine->time().timeScale();
        const std::string phase = rig.gm->phase();
        const Vec2 god = rig.window->god->rect().anchoredPosition;
        const float alpha = rig.window->alphaCount, fade = rig.window->fadeCount;
        rig.background();
        rig.frames(120);
        EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), 0) << p.name;
        EXPECT_FALSE(rig.pauseCanvas->activeSelf()) << p.name;
        EXPECT_FALSE(rig.ads.rectangleShown()) << p.name;
        EXPECT_EQ(rig.gm->phase(), phase) << p.name;
        EXPECT_EQ(rig.window->god->rect().anchoredPosition, god) << p.name << ": the god stands";
        EXPECT_EQ(rig.window->alphaCount, alpha) << p.name;
        EXPECT_EQ(rig.window->fadeCount, fade) << p.name;
        rig.platform.app.push_back(AppEvent::Resume);
        rig.frame();
        EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), scale) << p.name << ": back at its own speed";
        // And the continue runs to its end: declined or restored, the round goes on or leaves.
        for (int f = 0; f < 2400 && rig.gm->damegeCount > 3 && !rig.gm->captureFlag; ++f) {
            if (!rig.gm->captureFlag && rig.window->window->activeSelf()) rig.gm->No();
            if (p.name == std::string("the video") && f == 0) rig.ads.finishVideo(true);
            rig.frame();
        }
        EXPECT_TRUE(rig.gm->damegeCount == 0 || rig.gm->captureFlag) << p.name << ": the continue ends";
    }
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
