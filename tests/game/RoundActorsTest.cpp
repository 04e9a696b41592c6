// The round's scene actors: strike sounds by mood, the pan's dip, the camera shake in real time, the
// crack overlay's frame hold, the falling egg, and callbacks that outlive their scene.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "game/round/RoundLinks.h"
#include "tests/game/RoundTestSupport.h"

namespace tamago::roundtest {
namespace {

// For a plain strike mode 0 sounds se06, while 1 and 11 share se07. The tame strike sounds se16
// whatever the mode, as modes 0 and 2 show.
TEST(RoundActors, StrikeSoundsFollowTheMood) {
    struct Case {
        int mode;
        bool tame;
        const char* sound;
    };
    for (const Case c : {Case{0, false, "se06"}, Case{1, false, "se07"}, Case{11, false, "se07"},
                         Case{0, true, "se16"}, Case{2, true, "se16"}}) {
        RoundRig rig;
        rig.arm->OkanAttackMode = c.mode;
        // Called to empty the log, so that the list read below holds this strike's sound and
        // nothing from the set-up.
        rig.soundsPlayed();
        c.tame ? rig.arm->PlayEffectShock01TameSE() : rig.arm->PlayEffectShock01SE();
        rig.frame();
        EXPECT_EQ(rig.soundsPlayed(), std::vector<std::string>{c.sound}) << c.mode << " " << c.tame;
    }
}

// Strikes come at frames 0 and 2, each good for two frames at 0.1 below rest: 0 and 1, then 2 and
// 3, and at 4 the pan is back at -4. A strike that took the current height as its rest height
// would sink to -4.2 instead.
TEST(RoundActors, ThePanDipsTwoFramesAndANewStrikeRestartsTheDip) {
    RoundRig rig;
    SceneObject* pan = rig.engine->find("GameMain/FryPan");
    pan->add<FrypanScript>();
    pan->setWorldPosition({0, -4, 0});
    rig.frame();  // the pan's set-up takes its rest height
    rig.arm->goFryPan = Ref<SceneObject>(pan);
    std::vector<float> ys;
    for (int f = 0; f < 6; ++f) {
        if (f == 0 || f == 2) rig.arm->PlayEffectShock01SE();
        rig.frame();
        ys.push_back(pan->worldPosition().y);
    }
    const std::vector<float> want = {-4.1f, -4.1f, -4.1f, -4.1f, -4, -4};
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], want[i], 1e-5) << "frame " << i;
}

// With time scale 0, a shake counted in scaled time would never end, and the camera would not be
// back at `temp`.
TEST(RoundActors, TheShakeRunsInRealTimeAlsoWhilePaused) {
    RoundRig rig;
    SceneObject* cam = rig.engine->find("Main Camera");
    auto* shake = cam->get<CameraShake>();
    rig.engine->time().setTimeScale(0);
    shake->ShakeStart(0.1f, 0.075f, 0.075f);
    int moved = 0;
    for (int f = 0; f < 5; ++f) {
        rig.frame();
        const Vec3 p = cam->worldPosition();
        EXPECT_LE(std::abs(p.x), 0.075f);
        EXPECT_LE(std::abs(p.y), 0.075f);
        moved += !(p == shake->temp);
    }
    // More than two of the five frames, not all of them, since an offset may happen to fall on or
    // near the rest position.
    EXPECT_GT(moved, 2);
    rig.frames(5);  // 0.1 s of real time has passed
    EXPECT_EQ(cam->worldPosition(), shake->temp);
}

// The clip's alpha climbs by 0.25 a frame, so the colour tells which frame is showing: count 3
// must give 0.75.
TEST(RoundActors, TheCrackOverlayStandsOnTheFrameOfItsCount) {
    RoundRig rig;
    auto runtime = installAnimation(*rig.engine);
    SceneObject& kara = rig.engine->createObject("KaraTest");
    auto& r = kara.add<SpriteRenderer>();
    auto& a = kara.add<Animator>();
    std::string error;
    a.controller = parseAnimatorController(*rig.engine, Json::parse(R"({
        "parameters": [{"name": "KaraHibiState", "type": "int"}],
        "states": [{"name": "Hibi", "clip": "c", "behaviours": [{"kind": "KaraHibiStateScript"}]}],
        "clips": {"c": {"frameRate": 60, "timeIn": "frames", "length": 5, "loop": true,
                        "tracks": [{"property": "alpha", "interpolation": "step",
                                    "keys": [[0, 0], [1, 0.25], [2, 0.5], [3, 0.75], [4, 1]]}]}}})"),
                                           "kara.json", error);
    ASSERT_TRUE(a.controller) << error;
    // The order jumps forwards and backwards, so the overlay cannot pass by merely playing on.
    // Seven frames a count outlast the five-frame looping clip, which would move the alpha if the
    // frame were not held.
    for (int n : {2, 0, 4, 1, 3}) {
        a.setInteger("KaraHibiState", n);
        for (int f = 0; f < 7; ++f) {
            rig.frame();
            EXPECT_FLOAT_EQ(r.color.a, n * 0.25f) << "count " << n << " frame " << f;
        }
    }
}

// The egg falls from 300 to 0, so the effect is due in the frame that takes it from 150 or more to
// below 150, and the holder must then stand at the egg's height.
TEST(RoundActors, TheFallingEggStartsItsEffectAtHalfHeightAndCallsBackASecondAfterLanding) {
    RoundRig rig;
    SceneObject& egg = *rig.window->tamago.get();
    auto* fall = egg.get<FallTamagoScript>();
    SceneObject& holder = rig.engine->createObject("EffectHolder", egg.parent());
    holder.rect();
    auto& effect = holder.add<Animator>();
    effect.controller = RoundRig::params(*rig.engine, RoundRig::triggers({"AnimationTrigger"}));
    fall->effectParent = Ref<SceneObject>(&holder);
    fall->effect = Ref<Animator>(&effect);
    int calls = 0;
    fall->AddCallback([&] { ++calls; });
    egg.setActive(true);
    rig.frame();
    setLocalXY(egg, {0, 300});
    fall->SetPos();
    bool effectSeen = false;
    int landed = -1;
    // `flag` drops when the egg lands. The limit of 600 frames ends the loop if it never does, and
    // `landed` is then still -1.
    for (int f = 0; f < 600 && landed < 0; ++f) {
        const float before = localXY(egg).y;
        rig.frame();
        const float y = localXY(egg).y;
        if (!effectSeen && effect.isTriggerSet("AnimationTrigger")) {
            effectSeen = true;
            EXPECT_LT(y, 150);
            EXPECT_GE(before, 150);
            EXPECT_EQ(localXY(holder).y, y);
        }
        if (!fall->flag) landed = f;
    }
    ASSERT_GE(landed, 0);
    EXPECT_TRUE(effectSeen);
    EXPECT_EQ(localXY(egg).y, 0);
    EXPECT_TRUE(rig.took(egg.path().c_str(), "Fall"));
    // 59 frames and then 2 more bracket one second at 60 frames a second: not yet called after 59,
    // called exactly once by 61.
    rig.frames(59);
    EXPECT_EQ(calls, 0);
    rig.frames(2);
    EXPECT_EQ(calls, 1) << "one second of scaled time after landing";
    // Released again: no second impact effect.
    effect.resetTrigger("AnimationTrigger");
    setLocalXY(egg, {0, 300});
    // The trigger was cleared above, so finding it set after this second fall would mean a new
    // effect. 200 frames give the fall time to pass half height.
    fall->SetPos();
    rig.frames(200);
    EXPECT_FALSE(effect.isTriggerSet("AnimationTrigger"));
}

// AdsPlay leaves gameOver set on the ads manager, which is not part of the destroyed objects. Both
// callbacks have to be empty a frame after the scene's objects go, so a late video event finds
// nothing to call.
TEST(RoundCallbacks, TheAdsManagerForgetsTheWindowWhenItsSceneIsGone) {
    RoundRig rig;
    AdsManager* ads = round_links::ads(*rig.engine);
    ASSERT_TRUE(ads);
    EXPECT_TRUE(ads->rewardClose);
    rig.window->AdsPlay();  // no video: game over at once, and the callback is set
    rig.engine->destroy(*rig.engine->find("RewardCanvas"));
    rig.engine->destroy(*rig.engine->find("GameMain"));
    rig.frame();
    EXPECT_FALSE(ads->rewardClose);
    EXPECT_FALSE(ads->gameOver);
    rig.ads.finishVideo(true);  // a late event from the SDK reaches nothing
    rig.frame();
}

// Here the window outlives GameMain and its callback is still set, so calling it must be harmless
// by itself.
TEST(RoundCallbacks, TheWindowsCallbacksReachNothingOnceTheRoundIsGone) {
    RoundRig rig;
    RewardVideoScript* window = rig.window;
    rig.engine->destroy(*rig.engine->find("GameMain"));
    rig.frame();
    // 0.6 is neither a paused nor a normal time scale, so a callback that wrote either value would
    // show. The 60 frames below leave time for a delayed game over to start a scene change.
    rig.engine->time().setTimeScale(0.6f);
    ASSERT_TRUE(window->callbackResume);
    window->callbackResume();  // would restore a controller that no longer exists
    window->GameOver();
    rig.frames(60);
    EXPECT_FLOAT_EQ(rig.engine->time().timeScale(), 0.6f);
    EXPECT_EQ(SceneChangeManager::FadeState(), 0);
}

}  // namespace
}  // namespace tamago::roundtest
