// The strike scheduler's rows and intervals, and the mother's moods after guards and landing strikes.
#include <gtest/gtest.h>

#include "tests/game/RoundTestSupport.h"

namespace tamago::roundtest {
namespace {

// The two animators the tests read: the arm takes the strike triggers and the playback speed, the
// body takes the triggers of a mood change. RoundRig::build gives both objects a controller that
// declares exactly these triggers.
constexpr const char* kArm = gm::GameMain::Okan::OkanUdeAnimeONOFF::OkanUdeAnime::path;
constexpr const char* kBody = gm::GameMain::Okan::path;

// `row` is the expected result, with -1 where no row is chosen and the decision ends in a rest.
struct RowCase {
    int a, mood, row;
};

// Checks both sides of each threshold. Mood 0 has three bands, 0 to 36, 37 to 69 and 70 to 99; the
// last one's 30 values out of 100 match the 0.30 share of rests in NormalMoodRhythm. Moods 1 and
// 10 have no resting band: they split once, between 52 and 53.
TEST(RoundSchedule, RowThresholds) {
    for (const RowCase c : {RowCase{0, 0, 0}, RowCase{36, 0, 0}, RowCase{37, 0, 1}, RowCase{69, 0, 1},
                            RowCase{70, 0, -1}, RowCase{99, 0, -1}, RowCase{52, 1, 0}, RowCase{53, 1, 1},
                            RowCase{99, 1, 1}, RowCase{52, 10, 0}, RowCase{53, 10, 1}, RowCase{99, 10, 1}})
        EXPECT_EQ(GameMainController::RhythmRow(c.a, c.mood), c.row) << "a " << c.a << " mood " << c.mood;
}

// Runs the timer out `n` times in `mood` and records what each decision launched and the interval.
struct Decision {
    std::string trigger;
    double interval;
    float speed;
};

// Calls the scheduler directly and runs no frame, so the values read after each call are the
// decision's own, with no frame time taken off. The mood is written once, before the loop, while
// flags and counters in the controller carry over from one decision to the next and from one call
// of decide to another.
std::vector<Decision> decide(RoundRig& rig, int mood, int n) {
    std::vector<Decision> out;
    Animator* arm = rig.animator(kArm);
    rig.gm->okanState = mood;
    for (int i = 0; i < n; ++i) {
        // Just below zero means the timer has run out. The new interval replaces this value
        // instead of being added to it, which is why callers can compare with exactly 5.0 or 2.0.
        rig.gm->nextAttackTime = -0.001;
        rig.gm->OkanAttackInterval();
        std::string t = "none";
        // took() clears the trigger it finds, so a trigger left from one decision can't be counted
        // in the next. With none of the four set, the decision was a rest.
        for (const char* name : {gm::OkanAttackTrigger, gm::OkanAttackTameTrigger,
                                 gm::OkanAttackFirstTameTrigger, gm::OkanAttackSlowTrigger})
            if (rig.took(kArm, name)) t = name;
        out.push_back({t, rig.gm->nextAttackTime, arm->getSpeed()});
        // The controller keeps its own copy of the interval and speed it chose last; both must
        // agree with what was really applied, after rests too.
        EXPECT_DOUBLE_EQ(rig.gm->LastNextTime, rig.gm->nextAttackTime);
        EXPECT_FLOAT_EQ(rig.gm->LastUdeSpped, arm->getSpeed());
    }
    return out;
}

TEST(RoundSchedule, NormalMoodRhythm) {
    RoundRig rig;
    int strikes = 0, rests = 0;
    for (const auto& d : decide(rig, 0, 600)) {
        if (d.trigger == "none") {
            ++rests;
            EXPECT_GE(d.interval, 0.4 - 1e-6);
            EXPECT_LE(d.interval, 1.2 + 1e-6);
        } else {
            ++strikes;
            EXPECT_EQ(d.trigger, gm::OkanAttackTrigger);
            EXPECT_FLOAT_EQ(d.speed, 1);
            EXPECT_GE(d.interval, 0.8666 - 1e-6);
            EXPECT_LE(d.interval, 2.0 + 1e-6);
        }
    }
    // Of 600 decisions, about 144 to 216 may be rests. The rig's seed is fixed, so the count is
    // the same in each run.
    EXPECT_NEAR(rests / 600.0, 0.30, 0.06);
}

// Counts the stage through to its end: 28 ordinary strikes leave the final one not yet due, the
// 29th sets lastAttackFlag, and the 30th decision launches the charged strike and clears the flag
// again.
TEST(RoundSchedule, FirstSuperStageStrikesEveryDecisionAtDoubleSpeedAndDuesTheFinalAfter28) {
    for (int mood : {1, 10}) {
        RoundRig rig;
        const auto ds = decide(rig, mood, 28);
        for (const auto& d : ds) {
            EXPECT_EQ(d.trigger, gm::OkanAttackTrigger) << mood;
            EXPECT_FLOAT_EQ(d.speed, 2) << mood;
            // Half the bounds of the normal mood (0.8666 and 2.0), in step with the doubled arm
            // speed.
            EXPECT_GE(d.interval, 0.4333 - 1e-6) << mood;
            EXPECT_LE(d.interval, 1.0 + 1e-6) << mood;
        }
        EXPECT_FALSE(rig.gm->lastAttackFlag);
        decide(rig, mood, 1);
        EXPECT_TRUE(rig.gm->lastAttackFlag) << "the 29th strike of the stage";
        const auto fin = decide(rig, mood, 1);
        EXPECT_EQ(fin[0].trigger, gm::OkanAttackTameTrigger);
        EXPECT_DOUBLE_EQ(fin[0].interval, 5.0);
        EXPECT_FLOAT_EQ(fin[0].speed, 1);
        EXPECT_FALSE(rig.gm->lastAttackFlag);
        // A stage that never ends keeps every strike final, and the count stays bounded.
        decide(rig, mood, 200);
        EXPECT_LE(rig.gm->OkanSuperCount, 29);
    }
}

TEST(RoundSchedule, SecondStageOpensWithAChargedStrikeThenFastOnes) {
    struct Case {
        int mood;
        const char* fast;
        double interval;
    };
    for (const Case c :
         {Case{2, gm::OkanAttackSlowTrigger, 0.3}, Case{11, gm::OkanAttackTameTrigger, 0.65}}) {
        RoundRig rig;
        // CheckOkanState sets this flag on entering the second stage. decide() writes only the
        // mood, so the test has to set the flag itself to get the opening strike.
        rig.gm->firstAttackFlag = true;
        // The first decision uses the flag up; the other three must already be the fast strikes of
        // the stage.
        const auto ds = decide(rig, c.mood, 4);
        EXPECT_EQ(ds[0].trigger, gm::OkanAttackFirstTameTrigger) << c.mood;
        EXPECT_DOUBLE_EQ(ds[0].interval, 2.0);
        EXPECT_FLOAT_EQ(ds[0].speed, 1);
        for (size_t i = 1; i < ds.size(); ++i) {
            EXPECT_EQ(ds[i].trigger, c.fast) << c.mood;
            EXPECT_DOUBLE_EQ(ds[i].interval, c.interval);
            EXPECT_FLOAT_EQ(ds[i].speed, 5);
        }
        // A due final strike goes before the fast ones. For mood 11 the trigger is the same as the
        // fast one, so there it is the interval of 5.0 instead of 0.65 that tells them apart.
        rig.gm->lastAttackFlag = true;
        EXPECT_EQ(decide(rig, c.mood, 1)[0].trigger, gm::OkanAttackTameTrigger);
        EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, 5.0);
    }
}

TEST(RoundSchedule, TheTimerRunsOnlyWhileTheRoundIsPlayed) {
    RoundRig rig;
    const double start = rig.gm->nextAttackTime;
    rig.frames(60);
    // Sixty frames of a sixtieth of a second take one second off. A decision in between would have
    // replaced the timer and broken the difference.
    EXPECT_NEAR(rig.gm->nextAttackTime, start - 1.0, 1e-3);
    rig.gm->damegeCount = 4;
    // The timer is overdue, so a scheduler still at work would write a new interval here.
    rig.gm->nextAttackTime = -1;
    rig.gm->OkanAttackInterval();
    EXPECT_EQ(rig.gm->nextAttackTime, -1) << "nothing is scheduled after the fourth crack";
}

// --- moods

TEST(RoundMoods, AtFullAngerEveryGuardStartsASuperStageAtZeroNone) {
    RoundRig rig;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        rig.engine->random().seed(seed);
        rig.gm->okanState = 0;
        rig.gm->nextAttackTime = 3;
        rig.gm->OkanHate = 0;
        // The argument is the anger before the guard, while OkanHate already holds the anger after
        // it. Without anger the mood has to stay normal.
        rig.gm->CheckOkanState(0);
        EXPECT_EQ(rig.gm->okanState, 0);
        rig.gm->OkanHate = 100;
        // Read after the first call, so that whatever that call did to the timer stays out of the
        // comparison below.
        const double next = rig.gm->nextAttackTime;
        rig.soundsPlayed();
        rig.gm->CheckOkanState(99);
        ASSERT_TRUE(rig.gm->okanState == 1 || rig.gm->okanState == 10) << seed;
        EXPECT_TRUE(rig.took(kBody, gm::OkanSuperChangeTrigger));
        EXPECT_FLOAT_EQ(rig.animator(kArm)->getSpeed(), 3);
        EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, next + 3);
        // The mood change doesn't use the anger up.
        EXPECT_EQ(rig.gm->OkanHate, 100);
        // The alpha of 0.5 is the one RoundRig::build gives the auras; the mood may replace the
        // colour but not the transparency.
        const Color want =
            rig.gm->okanState == 1 ? Color{1, 0, 0, 0.5f} : Color{0.21568628f, 0.8039216f, 1, 0.5f};
        for (auto& aura : rig.gm->auraImage) EXPECT_EQ(aura->color, want) << "tint with the aura's own alpha";
        EXPECT_TRUE(rig.gm->goOkanKao3->activeSelf());
        EXPECT_FALSE(rig.gm->goOkanKao2->activeSelf());
        EXPECT_EQ(rig.gm->OkanKaoOffHyperChangeTimer, 8);
    }
}

// The call itself shows the face, so step 1 is checked before a frame has run. The face is still
// up after six frames and gone after the seventh.
TEST(RoundMoods, TheMoodChangeFaceStaysSevenFrameSteps) {
    RoundRig rig;
    rig.holdScheduler();
    rig.gm->OkanHate = 100;
    rig.gm->CheckOkanState(99);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_TRUE(rig.gm->goOkanKao3->activeSelf()) << "step " << i;
        rig.frame();
    }
    EXPECT_FALSE(rig.gm->goOkanKao3->activeSelf());
}

TEST(RoundMoods, BothColoursTurnUpAboutSixToFour) {
    int red = 0;
    RoundRig rig;
    // One rig serves all the seeds, so mood and anger are put back before each call; a round
    // already in a super stage would take another path. Between about 100 and 140 of the 200
    // changes may be red.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        rig.engine->random().seed(seed);
        rig.gm->okanState = 0;
        rig.gm->OkanHate = 100;
        rig.gm->CheckOkanState(99);
        red += rig.gm->okanState == 1;
    }
    EXPECT_NEAR(red / 200.0, 0.6, 0.1);
}

TEST(RoundMoods, TheSonShoutsInsteadOfTheFaceSound) {
    int shouts = 0;
    RoundRig rig;
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        rig.engine->random().seed(seed);
        rig.gm->okanState = 0;
        // Drops a shout left over from an earlier seed, which would otherwise be counted again.
        rig.took(gm::GameMain::Okan::SuperOkan::MusukoSakebi::path, gm::MusukoSakebiTrigger);
        rig.gm->OkanHate = 0.5f;  // never above a draw of 1 or more, so mostly no mood change
        rig.gm->OkanKaoState = 0;
        const float before = rig.gm->OkanHate;
        const double next = rig.gm->nextAttackTime;
        rig.soundsPlayed();
        rig.gm->OkanHate = 12;  // as if this guard had brought it to 12
        rig.gm->CheckOkanState(before);
        // A draw below 12 can still change the mood, and such a seed counts as neither a shout nor
        // a face sound. Its recorded sounds are cleared at the start of the next seed.
        if (rig.gm->okanState != 0) continue;
        const auto sounds = rig.soundsPlayed();
        if (rig.took(gm::GameMain::Okan::SuperOkan::MusukoSakebi::path, gm::MusukoSakebiTrigger)) {
            ++shouts;
            // A shout adds 20 to the anger of 12 and two seconds to the strike timer.
            EXPECT_EQ(rig.gm->OkanHate, 32);
            EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, next + 2);
            EXPECT_EQ(sounds, std::vector<std::string>{"se11"}) << "no se12 in the call of a shout";
            EXPECT_TRUE(rig.gm->goOkanKao2->activeSelf()) << "the face still changes";
        } else {
            EXPECT_EQ(sounds, std::vector<std::string>{"se12"});
            EXPECT_EQ(rig.gm->OkanKaoState, 1);
            EXPECT_TRUE(rig.gm->goOkanKao2->activeSelf());
            EXPECT_FALSE(rig.gm->goOkanKao->activeSelf());
        }
    }
    // Between 6 and 34 shouts in 150 seeds pass.
    EXPECT_GT(shouts, 5);
    EXPECT_LT(shouts, 35);
}

TEST(RoundMoods, AngerFaces) {
    struct Case {
        float hate;
        int face;  // 1, 2, 3, or 0 for unchanged
    };
    for (const Case c : {Case{5, 1}, Case{10, 2}, Case{39, 2}, Case{40, 3}, Case{98, 3}, Case{99, 0}}) {
        RoundRig rig;
        // All three faces start hidden, so a face seen at the end was shown by the call. With an
        // anger of 99 none may appear.
        rig.gm->goOkanKao->setActive(false);
        rig.gm->goOkanKao2->setActive(false);
        rig.gm->goOkanKao3->setActive(false);
        // A draw that keeps the mood: search seeds until the call leaves okanState at 0 without a shout.
        rig.gm->OkanHate = c.hate;
        rig.gm->lastAttackReturnMotion = 0;
        for (uint64_t seed = 1; seed < 500; ++seed) {
            rig.engine->random().seed(seed);
            rig.gm->okanState = 0;
            rig.gm->OkanHate = c.hate;
            rig.gm->CheckOkanState(c.hate - 1);
            // A shout leaves the mood at 0 too, but it raises the anger, so an unchanged OkanHate
            // rules it out. A rejected seed may have shown a face, hence the hiding before the
            // next try.
            if (rig.gm->okanState == 0 && rig.gm->OkanHate == c.hate) break;
            rig.gm->goOkanKao->setActive(false);
            rig.gm->goOkanKao2->setActive(false);
            rig.gm->goOkanKao3->setActive(false);
        }
        ASSERT_EQ(rig.gm->okanState, 0);
        EXPECT_EQ(rig.gm->goOkanKao->activeSelf(), c.face == 1) << c.hate;
        EXPECT_EQ(rig.gm->goOkanKao2->activeSelf(), c.face == 2) << c.hate;
        EXPECT_EQ(rig.gm->goOkanKao3->activeSelf(), c.face == 3) << c.hate;
    }
}

TEST(RoundMoods, FirstStageEndsWithACutInOrMovesOnToTheSecond) {
    struct Case {
        int mood, second;
    };
    for (const Case c : {Case{1, 2}, Case{10, 11}}) {
        // Anger below every draw: the cut-in.
        RoundRig rig;
        rig.gm->okanState = c.mood;
        rig.gm->OkanHate = -1;
        const double next = rig.gm->nextAttackTime;
        rig.gm->CheckOkanState(-1);
        // The cut-in leaves two marks: lastAttackFlag makes the next decision the final strike,
        // and lastAttackReturnMotion stays at 1 until that strike has landed.
        EXPECT_TRUE(rig.gm->lastAttackFlag);
        EXPECT_EQ(rig.gm->lastAttackReturnMotion, 1);
        EXPECT_TRUE(rig.took(kBody, gm::OkanSuperLastAttackSecondTrigger));
        EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, next + 2);
        EXPECT_EQ(rig.gm->okanState, c.mood);
        // While the cut-in is pending, guards change nothing.
        rig.gm->OkanHate = 100;
        rig.gm->CheckOkanState(100);
        EXPECT_EQ(rig.gm->okanState, c.mood);
        EXPECT_FALSE(rig.took(kBody, gm::OkanSuperChangeSecondTrigger));

        // Full anger: 5 % of guards move on to the second stage, the rest change nothing.
        int moved = 0;
        // A fresh rig, because the first one has its cut-in pending and would ignore the guards.
        RoundRig r;
        for (uint64_t seed = 1; seed <= 400; ++seed) {
            r.engine->random().seed(seed);
            r.took(kBody, gm::OkanSuperChangeSecondTrigger);
            // Cleared for each seed, so that finding it set shows that this very call moved the
            // round on.
            r.gm->firstAttackFlag = false;
            r.gm->okanState = c.mood;
            r.gm->OkanHate = 100;
            r.gm->CheckOkanState(100);
            EXPECT_FALSE(r.gm->lastAttackFlag);
            if (r.gm->okanState == c.second) {
                ++moved;
                EXPECT_TRUE(r.gm->firstAttackFlag);
                EXPECT_EQ(r.gm->OkanSuperSpecialCount, 0);
                EXPECT_TRUE(r.took(kBody, gm::OkanSuperChangeSecondTrigger));
            } else {
                EXPECT_EQ(r.gm->okanState, c.mood);
            }
        }
        // About 8 to 32 of the 400 guards may move on.
        EXPECT_NEAR(moved / 400.0, 0.05, 0.03);
    }
}

TEST(RoundMoods, SecondStageCutInOnTheLastGuard) {
    struct Case {
        int mood, max;
    };
    for (const Case c : {Case{2, 28}, Case{11, 27}}) {
        RoundRig rig;
        rig.gm->okanState = c.mood;
        // Runs one guard fewer than the limit, 27 in mood 2 and 26 in mood 11; the next call is
        // the one that reaches it.
        for (int i = 1; i < c.max; ++i) rig.gm->CheckOkanState(100);
        EXPECT_FALSE(rig.gm->lastAttackFlag) << c.mood;
        rig.gm->CheckOkanState(100);
        EXPECT_TRUE(rig.gm->lastAttackFlag) << c.mood;
        EXPECT_EQ(rig.gm->lastAttackReturnMotion, 1);
        // Guards after the cut-in no longer count, so the counter stays at the limit.
        for (int i = 0; i < 10; ++i) rig.gm->CheckOkanState(100);
        EXPECT_EQ(rig.gm->OkanSuperSpecialCount, c.max);
    }
}

TEST(RoundMoods, TheFinalStrikeLandingReturnsToNormalGuardedOrNot) {
    for (bool guarded : {true, false}) {
        RoundRig rig;
        rig.holdScheduler();
        rig.gm->okanState = 10;
        // An anger below every draw forces the cut-in, as in the first-stage test.
        rig.gm->OkanHate = -1;
        rig.gm->CheckOkanState(-1);      // cut-in
        rig.gm->lastAttackFlag = false;  // the final strike was launched
        rig.soundsPlayed();
        if (guarded) rig.egg->TamagoGuardFlag = true;
        const double next = rig.gm->nextAttackTime;
        rig.strike();
        EXPECT_EQ(rig.gm->okanState, 0) << guarded;
        EXPECT_EQ(rig.gm->OkanHate, 0) << guarded;
        EXPECT_EQ(rig.gm->lastAttackReturnMotion, 0);
        EXPECT_TRUE(rig.took(kBody, gm::OkanSuperChangeReverseTrigger));
        // The landing adds four seconds, and strike() runs three contact frames and one more,
        // which take 4/60 off. The timer stands near 1e9 here, where neighbouring doubles lie
        // about 1.2e-7 apart, so a tolerance of 1e-6 still holds.
        EXPECT_NEAR(rig.gm->nextAttackTime, next + 4 - 4.0 / 60, 1e-6);
    }
}

TEST(RoundMoods, StrikesInASuperMoodShakeTheCamera) {
    RoundRig rig;
    rig.holdScheduler();
    auto* shake = rig.engine->find(gm::Main_Camera::path)->get<CameraShake>();
    rig.strike();
    // A shake is running while `count` has not passed `shakeTimer`.
    EXPECT_GT(shake->count, shake->shakeTimer) << "no shake in mood 0";
    rig.gm->okanState = 1;
    // The flag is raised by hand because strike() would run further frames; the shake is checked
    // right after the first frame of contact.
    rig.arm->OkanAttackFlag = true;
    rig.frame();
    EXPECT_FLOAT_EQ(shake->shakeRangeX, 0.075f);
    EXPECT_LE(shake->count, shake->shakeTimer);
}

}  // namespace
}  // namespace tamago::roundtest
