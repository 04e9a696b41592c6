// Controllers written the way the round's scene needs them: strike and guard flags raised by clips
// and read by frame steps, strike sound events, the crack overlay's frame hold and a canvas that its
// own animation switches off.
#include <gtest/gtest.h>

#include "engine/Registry.h"
#include "engine/Render.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "tests/engine/AnimTestSupport.h"

namespace tamago::test {
namespace {

// Stand-in for the arm's and the egg's scripts: the flags their clips write, the operations their
// events call, and a frame step that notices a flag rising as the round controller does.
class ActorProbe : public Component {
  public:
    bool OkanAttackFlag = false;
    bool TamagoGuardFlag = false;
    int frame = -1;

    std::vector<uint64_t> strikes;    // frames whose frame step saw OkanAttackFlag rise
    std::vector<uint64_t> guardSeen;  // frames whose frame step read TamagoGuardFlag true
    std::vector<uint64_t> shocks, tameShocks;

    void update() override {
        if (OkanAttackFlag && !was_) strikes.push_back(engine().frame());
        was_ = OkanAttackFlag;
        if (TamagoGuardFlag) guardSeen.push_back(engine().frame());
    }
    void PlayEffectShock01SE() { shocks.push_back(engine().frame()); }
    void PlayEffectShock01TameSE() { tameShocks.push_back(engine().frame()); }

  private:
    bool was_ = false;
};

// The crack overlay's state behaviour: stands on frame "KaraHibiState" whatever the clip would do.
class CrackHold : public StateBehaviourOf<CrackHold> {
  public:
    void onStateUpdate(Animator& a) override {
        const int n = a.getInteger("KaraHibiState");
        a.play(a.currentStateName(), n / a.currentClipLength() / a.currentClipFrameRate());
    }
};

struct ActorFixture : AnimFixture {
    ActorFixture() {
        registerUiKinds(engine->registry());
        engine->registry()
            .add<ActorProbe>("ActorProbe")
            .field("OkanAttackFlag", &ActorProbe::OkanAttackFlag)
            .field("TamagoGuardFlag", &ActorProbe::TamagoGuardFlag)
            .field("frame", &ActorProbe::frame)
            .op("PlayEffectShock01SE", &ActorProbe::PlayEffectShock01SE)
            .op("PlayEffectShock01TameSE", &ActorProbe::PlayEffectShock01TameSE);
        registerStateBehaviour<CrackHold>(engine->registry(), "CrackHold");
    }
    Animator& actor(const std::string& text) {
        SceneObject& o = engine->createObject("Actor");
        o.add<ActorProbe>();
        auto& a = o.add<Animator>();
        a.controller = controller(text);
        return a;
    }
    static ActorProbe& probe(Animator& a) { return *a.object().get<ActorProbe>(); }
};

std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& subs) {
    for (const auto& [from, to] : subs)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from))
            text.replace(at, from.size(), to);
    return text;
}

// The arm: a waiting loop, a 30-frame strike and a 60-frame charged strike, both entered from any
// state (a new launch restarts the strike) and left at their end.
const char* kArm = R"({
  "parameters": [{"name": "OkanAttackTrigger", "type": "trigger"},
                 {"name": "OkanAttackTameTrigger", "type": "trigger"}],
  "states": [{"name": "Wait", "clip": "wait"}, {"name": "Attack", "clip": "attack"},
             {"name": "Tame", "clip": "tame"}],
  "transitions": [{"from": "*", "to": "Attack", "when": [{"param": "OkanAttackTrigger"}]},
                  {"from": "*", "to": "Tame", "when": [{"param": "OkanAttackTameTrigger"}]},
                  {"from": "Attack", "to": "Wait", "exitTime": 1},
                  {"from": "Tame", "to": "Wait", "exitTime": 1}],
  "clips": {
    "wait": {"frameRate": 60, "timeIn": "frames", "length": 60, "loop": true,
             "tracks": [{"component": "ActorProbe", "field": "OkanAttackFlag", "keys": [[0, false]]}]},
    "attack": {"frameRate": 60, "timeIn": "frames", "length": 30,
               "tracks": [{"component": "ActorProbe", "field": "OkanAttackFlag",
                           "keys": [[0, false], [HIT_ON, true], [HIT_OFF, false]]}],
               "events": [{"time": HIT_ON, "call": "PlayEffectShock01SE"}]},
    "tame": {"frameRate": 60, "timeIn": "frames", "length": 60,
             "tracks": [{"component": "ActorProbe", "field": "OkanAttackFlag",
                         "keys": [[0, false], [40, true], [44, false]]}],
             "events": [{"time": 40, "call": "PlayEffectShock01TameSE"}]}}
})";

struct StrikeCase {
    const char* name;
    int hitOn, hitOff;  // clip frames of the strike's flag
    float armSpeed, timeScale;
    int every;  // frames between launches
    const char* trigger;
};

std::ostream& operator<<(std::ostream& os, const StrikeCase& c) {
    return os << c.name;
}

class AnimArmStrikes : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(AnimArmStrikes, EveryLaunchRaisesTheFlagOnceAndPlaysItsSoundOnce) {
    const auto& c = GetParam();
    ActorFixture fx;
    Animator& arm = fx.actor(
        replaced(kArm, {{"HIT_ON", std::to_string(c.hitOn)}, {"HIT_OFF", std::to_string(c.hitOff)}}));
    arm.setSpeed(c.armSpeed);
    fx.engine->time().setTimeScale(c.timeScale);
    const int launches = 5;
    for (int i = 0; i < launches; ++i) {
        arm.setTrigger(c.trigger);
        fx.frames(c.every);
    }
    fx.frames(120);
    const ActorProbe& p = ActorFixture::probe(arm);
    EXPECT_EQ(p.strikes.size(), size_t(launches)) << c.name;
    const bool tame = std::string(c.trigger) == "OkanAttackTameTrigger";
    EXPECT_EQ((tame ? p.tameShocks : p.shocks).size(), size_t(launches)) << c.name;
    EXPECT_TRUE((tame ? p.shocks : p.tameShocks).empty()) << c.name;
    EXPECT_TRUE(arm.isInState("Wait")) << c.name;
    EXPECT_FALSE(p.OkanAttackFlag) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimArmStrikes,
    ::testing::Values(StrikeCase{"mid-clip at speed 1", 15, 18, 1, 1, 40, "OkanAttackTrigger"},
                      StrikeCase{"mid-clip at speed 3", 15, 18, 3, 1, 18, "OkanAttackTrigger"},
                      StrikeCase{"one frame at speed 5", 15, 16, 5, 1, 18, "OkanAttackTrigger"},
                      StrikeCase{"speed 5, slowed time", 15, 16, 5, 0.6f, 18, "OkanAttackTrigger"},
                      StrikeCase{"launch before the strike ends restarts it", 15, 18, 1, 1, 20,
                                 "OkanAttackTrigger"},
                      StrikeCase{"flag to the clip's end at speed 1", 27, 30, 1, 1, 40, "OkanAttackTrigger"},
                      StrikeCase{"flag to the clip's end at speed 5", 27, 30, 5, 1, 18, "OkanAttackTrigger"},
                      StrikeCase{"flag at the last frame at speed 3", 29, 30, 3, 1, 18, "OkanAttackTrigger"},
                      StrikeCase{"charged strike at speed 5", 15, 18, 5, 1, 39, "OkanAttackTameTrigger"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AnimArmStrikes, FlagRisesInTheFrameStepAfterThePassThatShowsIt) {
    ActorFixture fx;
    Animator& arm = fx.actor(replaced(kArm, {{"HIT_ON", "15"}, {"HIT_OFF", "18"}}));
    fx.frames(10);
    arm.setTrigger("OkanAttackTrigger");  // the round's frame step of frame 11 would do this
    fx.frames(40);
    // Pass 11 shows clip frame 0, pass 26 frame 15 (and fires its event); frame step 27 reads it.
    const ActorProbe& p = ActorFixture::probe(arm);
    EXPECT_EQ(p.shocks, (std::vector<uint64_t>{26}));
    EXPECT_EQ(p.strikes, (std::vector<uint64_t>{27}));
}

// The egg: every tap sets both triggers; the tap clip raises the guard, the release trigger waits
// until half of it has played.
const char* kEgg = R"({
  "parameters": [{"name": "TapNowTamagoTrigger", "type": "trigger"},
                 {"name": "TapReleaseTamagoTrigger", "type": "trigger"}],
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Tap", "clip": "tap"},
             {"name": "Release", "clip": "release"}],
  "transitions": [{"from": "*", "to": "Tap", "when": [{"param": "TapNowTamagoTrigger"}]},
                  {"from": "Tap", "to": "Release", "exitTime": 0.5,
                   "when": [{"param": "TapReleaseTamagoTrigger"}]},
                  {"from": "Release", "to": "Idle", "exitTime": 1}],
  "clips": {
    "idle": {"length": 1, "loop": true,
             "tracks": [{"component": "ActorProbe", "field": "TamagoGuardFlag", "keys": [[0, false]]}]},
    "tap": {"frameRate": 60, "timeIn": "frames", "length": 12,
            "tracks": [{"component": "ActorProbe", "field": "TamagoGuardFlag",
                        "keys": [[0, true], [8, false]]}]},
    "release": {"frameRate": 60, "timeIn": "frames", "length": 6,
                "tracks": [{"component": "ActorProbe", "field": "TamagoGuardFlag", "keys": [[0, false]]}]}}
})";

TEST(AnimEggGuard, TapRaisesTheGuardAndASecondTapRestartsIt) {
    ActorFixture fx;
    Animator& egg = fx.actor(kEgg);
    fx.frames(5);
    auto tap = [&] {
        egg.setTrigger("TapNowTamagoTrigger");
        egg.setTrigger("TapReleaseTamagoTrigger");
    };
    tap();  // taken by pass 6
    fx.frames(3);
    EXPECT_TRUE(egg.isTriggerSet("TapReleaseTamagoTrigger")) << "waits for the exit time";
    tap();  // pass 9 restarts the tap; the release trigger was already set
    fx.frames(30);
    const ActorProbe& p = ActorFixture::probe(egg);
    EXPECT_EQ(p.guardSeen, (std::vector<uint64_t>{7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(egg.isInState("Idle"));
    EXPECT_FALSE(egg.isTriggerSet("TapNowTamagoTrigger"));
    EXPECT_FALSE(egg.isTriggerSet("TapReleaseTamagoTrigger"));
}

// The crack overlay: one frame per crack count, held by the state behaviour.
const char* kCrack = R"({
  "parameters": [{"name": "KaraHibiState", "type": "int"}],
  "states": [{"name": "KaraHibi", "clip": "c", "behaviours": [{"kind": "CrackHold"}]}],
  "clips": {"c": {"frameRate": 12, "timeIn": "frames", "length": 5, "loop": true,
                  "tracks": [{"component": "ActorProbe", "field": "frame",
                              "keys": [[0, 0], [1, 1], [2, 2], [3, 3], [4, 4]]}]}}
})";

TEST(AnimCrackHold, FollowsTheCrackCountAtAnyTimeScale) {
    ActorFixture fx;
    Animator& crack = fx.actor(kCrack);
    struct Step {
        int cracks;
        float timeScale;
    };
    for (Step s : {Step{0, 1}, Step{1, 1}, Step{2, 0.6f}, Step{3, 0}, Step{4, 0.6f}, Step{2, 1}}) {
        crack.setInteger("KaraHibiState", s.cracks);
        fx.engine->time().setTimeScale(s.timeScale);
        for (int i = 0; i < 20; ++i) {
            fx.frames(1);
            ASSERT_EQ(ActorFixture::probe(crack).frame, s.cracks)
                << "cracks " << s.cracks << " time scale " << s.timeScale << " frame " << i;
        }
    }
}

// A start canvas shown by "On" = 1 whose animation disables its Canvas component at the end.
TEST(AnimCanvasOnOff, IntegerOpensAndTheClipDisablesTheCanvas) {
    ActorFixture fx;
    Animator& a = fx.actor(R"({
      "parameters": [{"name": "On", "type": "int"}],
      "states": [{"name": "Shown", "clip": "shown"}, {"name": "Leave", "clip": "leave"}],
      "transitions": [{"from": "Shown", "to": "Leave", "when": [{"param": "On", "equals": 1}]}],
      "clips": {"shown": {"length": 1, "loop": true,
                          "tracks": [{"property": "enabled", "component": "Canvas", "keys": [[0, true]]}]},
                "leave": {"frameRate": 60, "timeIn": "frames", "length": 20,
                          "tracks": [{"property": "enabled", "component": "Canvas",
                                      "keys": [[0, true], [20, false]]}]}}})");
    auto& canvas = a.object().add<Canvas>();
    fx.frames(10);
    EXPECT_TRUE(canvas.enabled());
    a.setInteger("On", 1);
    fx.frames(20);  // pass 11 enters Leave at frame 0, pass 30 shows frame 19
    EXPECT_TRUE(canvas.enabled());
    fx.frames(1);
    EXPECT_FALSE(canvas.enabled());
    EXPECT_TRUE(a.isInState("Leave"));
}

// The pan: a frame step sets the trigger (as the round does on a tap) and that same frame's drawing
// shows the new state's first key: frame step, then the animation pass, then drawing.
class TapOnFrame : public Component {
  public:
    uint64_t at = 0;
    void update() override {
        if (engine().frame() == at) object().get<Animator>()->setTrigger("Push");
    }
};
struct DrawnHeights : DrawPass {
    SceneObject* watched = nullptr;
    std::vector<std::pair<uint64_t, float>> seen;  // (frame, local y when drawn)
    int order() const override { return draw_order::kWorld; }
    void draw(Engine& engine, RenderDevice*) override {
        seen.emplace_back(engine.frame(), watched->localPosition().y);
    }
};

TEST(AnimPan, ATriggerSetInAFrameStepShowsInThatFramesDrawing) {
    ActorFixture fx;
    fx.engine->registry().add<TapOnFrame>("TapOnFrame");
    Animator& pan = fx.actor(R"({
      "parameters": [{"name": "Push", "type": "trigger"}],
      "states": [{"name": "Rest", "clip": "rest"}, {"name": "Push", "clip": "push"}],
      "transitions": [{"from": "*", "to": "Push", "when": [{"param": "Push"}]},
                      {"from": "Push", "to": "Rest", "exitTime": 1}],
      "clips": {"rest": {"length": 1, "loop": true, "tracks": [{"property": "position.y", "keys": [[0, 0]]}]},
                "push": {"frameRate": 60, "timeIn": "frames", "length": 6,
                         "tracks": [{"property": "position.y", "keys": [[0, 3], [6, 0]]}]}}})");
    pan.object().add<TapOnFrame>().at = 5;
    DrawnHeights drawn;
    drawn.watched = &pan.object();
    fx.engine->addDrawPass(&drawn);
    fx.frames(7);
    ASSERT_GE(drawn.seen.size(), 6u);
    EXPECT_EQ(drawn.seen[3], (std::pair<uint64_t, float>{4, 0})) << "at rest before the tap";
    EXPECT_EQ(drawn.seen[4], (std::pair<uint64_t, float>{5, 3})) << "raised in the tap's own frame";
    EXPECT_EQ(drawn.seen[5].first, 6u);
    EXPECT_NEAR(drawn.seen[5].second, 2.5f, 1e-4);
}

}  // namespace
}  // namespace tamago::test
