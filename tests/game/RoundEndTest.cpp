// Guards and cracks, the break of the egg and the end of the round: with and without the continue
// offer, declined, a video that fails or is closed early, and a watched one that restores the egg.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/RoundTestSupport.h"

namespace tamago::roundtest {
namespace {

constexpr const char* kKara = "GameMain/TamagoAll/Kara";

// Each pass of the loop is one strike: the flag goes up for a frame, the crack shows in that same
// frame, and the flag goes down again before the next pass.
TEST(RoundCracks, OneToFourWithTheirSoundsAndTheOverlayState) {
    RoundRig rig;
    rig.holdScheduler();
    // Five is less than the ten points that an unguarded strike takes off, so the first crack
    // drives the anger to 5 - 10 = -5.
    rig.gm->OkanHate = 5;
    const char* sounds[] = {"se08", "se08", "se08", "se14"};
    for (int n = 1; n <= 4; ++n) {
        rig.soundsPlayed();
        rig.arm->OkanAttackFlag = true;
        rig.frame();
        EXPECT_EQ(rig.gm->damegeCount, n);
        EXPECT_EQ(rig.animator(kKara)->getInteger("KaraHibiState"), n);
        const auto played = rig.soundsPlayed();
        EXPECT_NE(std::find(played.begin(), played.end(), sounds[n - 1]), played.end()) << "crack " << n;
        // The first three cracks play se08 and tint the sprite; the sound of the break, se14, must
        // not come before the fourth.
        if (n < 4) {
            EXPECT_EQ(std::count(played.begin(), played.end(), std::string("se14")), 0) << "crack " << n;
            EXPECT_EQ(rig.engine->find(kKara)->get<SpriteRenderer>()->color, (Color{1, 0.8f, 0.8f, 1}));
        }
        if (n == 1) {
            EXPECT_FLOAT_EQ(rig.gm->OkanHate, -5) << "no floor under the anger";
        }
        rig.arm->OkanAttackFlag = false;
        // One frame with the flag down takes the tint away. After the fourth crack the round has
        // ended, so the colour is not checked there.
        if (n < 4) {
            rig.frame();
            EXPECT_EQ(rig.engine->find(kKara)->get<SpriteRenderer>()->color, (Color{1, 1, 1, 1}));
        }
    }
    EXPECT_TRUE(rig.gm->isGameEnd());
}

TEST(RoundGuards, TheScoreTextStopsAt99999WhileTheCountGoesOn) {
    RoundRig rig;
    rig.holdScheduler();
    rig.gm->guardCount = 99997;
    auto* text = rig.engine->find("Canvas/Panel/ScoreText")->get<UIText>();
    const char* want[] = {"99998", "99999", "99999"};
    for (const char* w : want) {
        // Raised again for each strike, because every pass needs a guard of its own; the arm's
        // three frames of contact still count as one guard.
        rig.egg->TamagoGuardFlag = true;
        rig.strike();
        EXPECT_EQ(text->text, w);
    }
    EXPECT_EQ(rig.gm->guardCount, 100000);
}

TEST(RoundGuards, AGuardPlaysTheEggsSoundAddsAngerAndShowsTheEffect) {
    RoundRig rig;
    rig.holdScheduler();
    auto* source = rig.engine->find("GameMain/TamagoAll/Tamago")->get<AudioSource>();
    std::string error;
    // The rig gives the egg an audio source with no clip, so the test loads one; without it there
    // would be nothing for the guard to play.
    source->clip = rig.engine->assets().load<AudioClip>(Json{{"clip", "audio/guard.wav"}}, error);
    ASSERT_TRUE(source->clip) << error;
    rig.egg->TamagoGuardFlag = true;
    rig.soundsPlayed();
    rig.arm->OkanAttackFlag = true;
    rig.frame();
    EXPECT_EQ(rig.gm->OkanHate, 1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(rig.engine->find("GameMain/TamagoAll/Tamago/EffectTamagoGuard")->activeSelf());
}

// Breaks the egg with four unguarded strikes.
void breakEgg(RoundRig& rig) {
    rig.holdScheduler();
    // Each strike(2) runs three frames, two with the flag up and one with it down. The fourth
    // crack falls in the first frame of the last strike, so two frames have already passed since
    // the break when this returns.
    for (int i = 0; i < 4; ++i) rig.strike(2);
}

// Frames until the controller asks for the result screen (the fade starts); -1 if it never does.
int framesToLeave(RoundRig& rig, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
        rig.frame();
        if (SceneChangeManager::FadeState() > 0) return f;
    }
    return -1;
}

TEST(RoundEnd, WithoutAVideoTheRoundLeavesAfterHalfASecondWithAWhiteFadeOfOneSecond) {
    RoundRig rig;
    rig.gm->guardCount = 12;
    breakEgg(rig);
    EXPECT_EQ(GameDataManager::gdNowScore, 12);
    EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), 0.6f);
    EXPECT_TRUE(rig.took("GameMain/Okan", "OkanGameEndTrigger"));
    EXPECT_TRUE(rig.took("GameMain/TamagoAll", "TamagoAllGameEndTrigger"));
    EXPECT_FLOAT_EQ(rig.animator("GameMain/TamagoAll/Tamago")->getSpeed(), 0.1f);
    const std::string face =
        rig.engine->find("GameMain/TamagoAll/Tamago/TamagoBig")->get<SpriteRenderer>()->sprite->name;
    EXPECT_EQ(face, std::to_string(rig.gm->tamagoCharaNum) + "/fun/2");
    // With no video loaded there is nothing to offer, so captureFlag is set at the break instead
    // of after an answer.
    EXPECT_FALSE(rig.gm->rewardVideo);
    EXPECT_TRUE(rig.gm->captureFlag);
    // The break happened in the first frame of the last strike; 0.5 s at 0.6 is 50 frames from it.
    const int left = framesToLeave(rig);
    // One frame advances game time by 0.6 / 60 = 0.01 s, which makes 50 frames; breakEgg has
    // already run two of them.
    EXPECT_NEAR(left, 50 - 2, 1);
    EXPECT_FLOAT_EQ(SceneChangeManager::fadeTime, 1.0f);
    EXPECT_EQ(SceneChangeManager::fadeColor, (Color{1, 1, 1, 1}));
    EXPECT_EQ(SceneChangeManager::SceneName(), "Scene/game_result");
    EXPECT_STREQ(rig.gm->phase(), "leaving");
}

struct OfferCase {
    const char* name;
    // Called between frames while the question is up; it plays the part of the player and of the
    // ads SDK.
    std::function<void(RoundRig&)> answer;
    int extraFrames;  // frames the answer itself waits
    // The expected fade time, from which the test also picks the expected wait: below 0.5 it is
    // 0.2 s, otherwise 0.5 s.
    float fade;
};

// Runs the frames of the window until its question is up; answers false if it never is.
bool untilQuestion(RoundRig& rig) {
    SceneObject* question = rig.window->window.get();
    for (int f = 0; f < 600; ++f) {
        rig.frame();
        if (question->activeSelf()) return true;
    }
    return false;
}

TEST(RoundEnd, TheOfferOpensOnceAndEachAnswerEndsAsItShould) {
    const std::vector<OfferCase> cases = {
        {"declined", [](RoundRig& r) { r.gm->No(); }, 0, 0.29999995f},
        {"video not loaded any more",
         [](RoundRig& r) {
             r.ads.video.loaded = false;
             r.window->AdsPlay();
         },
         0, 1.0f},
        {"video closed early",
         [](RoundRig& r) {
             r.window->AdsPlay();
             // Only the closed event is raised, with no reward before it, and the round then
             // leaves with the same one-second fade as without an offer.
             r.ads.finishVideo(false);
         },
         0, 1.0f},
    };
    for (const auto& c : cases) {
        RoundRig rig({.videoLoaded = true});
        breakEgg(rig);
        EXPECT_TRUE(rig.gm->rewardVideo) << c.name;
        EXPECT_FALSE(rig.gm->captureFlag) << c.name;
        EXPECT_TRUE(rig.window->invokeTrigger) << c.name;
        rig.frame();
        EXPECT_FALSE(GameMainController::rewardFinish) << c.name;
        EXPECT_STREQ(rig.gm->phase(), "offer") << c.name;
        ASSERT_TRUE(untilQuestion(rig)) << c.name;
        EXPECT_NEAR(rig.window->god->rect().anchoredPosition.y, 341, 1e-3) << c.name;
        c.answer(rig);
        EXPECT_TRUE(rig.gm->captureFlag) << c.name;
        const float wait = c.fade < 0.5f ? 0.2f : 0.5f;
        // 0.2 s is 20 frames of 0.01 s and 0.5 s is 50. Nothing is subtracted here, because the
        // answer falls between two frames and the count starts with the next.
        EXPECT_NEAR(framesToLeave(rig), wait / (0.6f / 60), 1.5) << c.name;
        EXPECT_FLOAT_EQ(SceneChangeManager::fadeTime, c.fade) << c.name;
    }
}

TEST(RoundEnd, AWatchedVideoRestoresTheEggOnceThroughTwoResumeCalls) {
    RoundRig rig({.videoLoaded = true});
    rig.gm->guardCount = 30;
    rig.gm->okanState = 1;
    rig.gm->OkanHate = 100;
    rig.gm->lastAttackReturnMotion = 1;
    breakEgg(rig);
    ASSERT_TRUE(untilQuestion(rig));
    rig.window->AdsPlay();
    EXPECT_EQ(rig.ads.video.shows, 1);
    // The reward event comes first and the closed event second, so the close must not undo the
    // reward just given.
    rig.ads.finishVideo(true);
    EXPECT_TRUE(rig.window->godMode);
    EXPECT_STREQ(rig.gm->phase(), "restoring");

    // The god rises and drops the egg; it lands, and a second later the first resume call comes.
    int frames = 0;
    // The scale returning to 1 marks the first resume call. The frame counter runs on into the
    // second loop, so 2400 there limits both waits together.
    while (rig.engine->time().timeScale() != 1 && frames < 1200) {
        rig.frame();
        ++frames;
    }
    ASSERT_EQ(rig.engine->time().timeScale(), 1) << "TamagoResurrection ran";
    EXPECT_TRUE(rig.window->activeTamago);
    EXPECT_EQ(rig.gm->OkanHate, 0);
    EXPECT_EQ(rig.gm->damegeCount, 4) << "the egg is whole only after the fade-out";
    EXPECT_TRUE(rig.window->fadeFlag);

    while (rig.gm->damegeCount != 0 && frames < 2400) {
        rig.frame();
        ++frames;
    }
    ASSERT_EQ(rig.gm->damegeCount, 0) << "TamagoHealthMax ran";
    EXPECT_EQ(rig.gm->okanState, 0);
    EXPECT_EQ(rig.gm->lastAttackReturnMotion, 0);
    EXPECT_EQ(rig.animator(kKara)->getInteger("KaraHibiState"), 0);
    EXPECT_FALSE(rig.window->invokeTrigger);
    EXPECT_EQ(rig.gm->guardCount, 30) << "the score carries on";
    // holdScheduler left 1e9 in the timer; a fresh interval would be a few seconds, so a value
    // this large shows that the continue kept the old one.
    EXPECT_TRUE(rig.gm->nextAttackTime > 1e8) << "delayed, not reset";
    rig.frame();
    EXPECT_STREQ(rig.gm->phase(), "playing");
    EXPECT_TRUE(GameMainController::rewardFinish);

    // A second break goes straight to the result, even with a new video loaded.
    rig.ads.video.loaded = true;
    for (int i = 0; i < 4; ++i) rig.strike(2);
    EXPECT_TRUE(rig.gm->captureFlag);
    EXPECT_FALSE(rig.window->invokeTrigger);
    EXPECT_NEAR(framesToLeave(rig), 48, 1);
    EXPECT_FLOAT_EQ(SceneChangeManager::fadeTime, 1.0f);
}

TEST(RoundEnd, ABreakByOverTappingRunsTheSameEnd) {
    RoundRig rig;
    rig.holdScheduler();
    // One crack short of the break, so a single crack caused by the taps is enough to end the
    // round.
    rig.gm->damegeCount = 3;
    rig.gm->guardCount = 4;
    for (int i = 0; i < 4; ++i) {
        rig.tap();
        rig.frame();
    }
    EXPECT_EQ(rig.gm->damegeCount, 4);
    EXPECT_EQ(GameDataManager::gdNowScore, 4);
    EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), 0.6f);
    EXPECT_TRUE(rig.gm->captureFlag);
    EXPECT_TRUE(rig.gm->gameEndCaptureFlag);
    // Taps and strikes after the break change nothing.
    rig.tap();
    rig.arm->OkanAttackFlag = true;
    rig.frames(3);
    EXPECT_EQ(rig.gm->damegeCount, 4);
}

TEST(RoundEnd, ASecondBreakCannotHappenWhileBroken) {
    RoundRig rig;
    breakEgg(rig);
    rig.soundsPlayed();
    // Called directly, past the strike handling, to show that the method itself refuses a fifth
    // crack and its sound.
    rig.gm->damegeCountUp();
    EXPECT_EQ(rig.gm->damegeCount, 4);
    EXPECT_TRUE(rig.soundsPlayed().empty());
}

// Watches the offered video to the end and runs until the egg is whole again.
void continueByVideo(RoundRig& rig) {
    // A failed ASSERT leaves only this helper, so a caller has to ask HasFatalFailure before it
    // goes on.
    ASSERT_TRUE(untilQuestion(rig));
    rig.window->AdsPlay();
    rig.ads.finishVideo(true);
    for (int f = 0; f < 2400 && rig.gm->damegeCount != 0; ++f) rig.frame();
    ASSERT_EQ(rig.gm->damegeCount, 0);
    rig.frame();
    ASSERT_STREQ(rig.gm->phase(), "playing");
}

TEST(RoundEnd, TheNewRecordMarkComparesWithTheBestFromBeforeTheRoundAlsoAfterAContinue) {
    const struct {
        int best, first, second;
        bool firstRecord, secondRecord;
    } cases[] = {
        {0, 90, 90, true, true},  // the second break at the score the first one stored
        {50, 90, 95, true, true},    {100, 90, 95, false, false},
        {100, 90, 120, false, true}, {100, 100, 100, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "best " << c.best << ", breaks at " << c.first << " and " << c.second);
        RoundRig rig({.videoLoaded = true});
        rig.frames(2);
        // Set once the round is already running; the comparison has to use this value and not one
        // read when the rig was built.
        GameDataManager::gdMaxScore = c.best;
        rig.gm->guardCount = c.first;
        breakEgg(rig);
        EXPECT_EQ(GameDataManager::gdMaxScoreUpdateFlag, c.firstRecord);
        continueByVideo(rig);
        if (testing::Test::HasFatalFailure()) return;
        rig.gm->guardCount = c.second;
        for (int i = 0; i < 4; ++i) rig.strike(2);
        ASSERT_TRUE(rig.gm->captureFlag) << "the second break ends the round";
        EXPECT_EQ(GameDataManager::gdNowScore, c.second);
        EXPECT_EQ(GameDataManager::gdMaxScoreUpdateFlag, c.secondRecord);
        // The stored best does not drop: 100, 90 and 120 end at 120, while 100, 90 and 95 stay at
        // 100.
        EXPECT_EQ(GameDataManager::gdMaxScore, std::max({c.best, c.first, c.second}));
    }
}

}  // namespace
}  // namespace tamago::roundtest
