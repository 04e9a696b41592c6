// The state machine: trigger consumption and persistence, conditions, exit time, any-state
// transitions, playback speed and playing a state at a normalised time.
#include <gtest/gtest.h>

#include <set>

#include "engine/Registry.h"
#include "tests/engine/AnimTestSupport.h"

namespace tamago::test {
namespace {

// Three one-second states; Idle -> Run on Go, Run -> Idle on Back, Idle -> Jump on A and B together.
const char* kTriggers = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"},
                 {"name": "A", "type": "trigger"}, {"name": "B", "type": "trigger"},
                 {"name": "Unused", "type": "trigger"}],
  "states": [{"name": "Idle", "clip": "c"}, {"name": "Run", "clip": "c"}, {"name": "Jump", "clip": "c"}],
  "transitions": [{"from": "Idle", "to": "Run", "when": [{"param": "Go"}]},
                  {"from": "Run", "to": "Idle", "when": [{"param": "Back"}]},
                  {"from": "Idle", "to": "Jump", "when": [{"param": "A"}, {"param": "B"}]}],
  "clips": {"c": {"length": 1, "loop": true}}
})";

// One frame of a scripted run: raise the triggers in `set`, run the frame, then compare.
// `stillSet` is the complete expectation, so a trigger it leaves out must be clear afterwards.
struct TriggerStep {
    std::vector<std::string> set;    // triggers set before the frame
    std::string state;               // state after the frame
    std::set<std::string> stillSet;  // triggers still set after it
};
// Steps share one animator, so a trigger left over from one step is still pending in the next.
// That carry-over is what the multi-step cases test.
struct TriggerCase {
    const char* name;
    std::vector<TriggerStep> steps;
};

class AnimTriggers : public ::testing::TestWithParam<TriggerCase> {};

// Triggers are raised before the frame runs, so that frame's pass already sees them. After it both
// the state and the full trigger list are compared, which catches a transition that clears a
// trigger it did not test.
TEST_P(AnimTriggers, OnlyTheTakenTransitionConsumesItsTriggers) {
    AnimFixture f;
    Animator& a = f.animated(kTriggers);
    // Must list the triggers declared in kTriggers: one missing here would go unchecked, even if a
    // case named it in `stillSet`.
    const std::vector<std::string> all = {"Go", "Back", "A", "B", "Unused"};
    int step = 0;
    for (const auto& s : GetParam().steps) {
        for (const auto& t : s.set) a.setTrigger(t);
        f.frames(1);
        EXPECT_EQ(a.currentStateName(), s.state) << GetParam().name << " step " << step;
        for (const auto& t : all)
            EXPECT_EQ(a.isTriggerSet(t), s.stillSet.count(t) == 1)
                << GetParam().name << " step " << step << " " << t;
        ++step;
    }
}

// "Waits for the state that tests it" in numbers: on frame 1 Back is set, but no transition out of
// Idle tests it, so it stays. On frame 3 Go leads to Run, and Back survives because a pass takes
// one transition. On frame 4 Run tests Back, returns to Idle and clears it. Where Go, A and B are
// set together, both Idle transitions hold; Go's is listed first, so A and B are left pending.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimTriggers,
    ::testing::Values(
        TriggerCase{"taken transition consumes", {{{"Go"}, "Run", {}}}},
        TriggerCase{"untested trigger persists",
                    {{{"Unused"}, "Idle", {"Unused"}}, {{}, "Idle", {"Unused"}}, {{}, "Idle", {"Unused"}}}},
        TriggerCase{"waits for the state that tests it",
                    {{{"Back"}, "Idle", {"Back"}},
                     {{}, "Idle", {"Back"}},
                     {{"Go"}, "Run", {"Back"}},
                     {{}, "Idle", {}}}},
        TriggerCase{"two triggers in one frame: first listed wins", {{{"Go", "A", "B"}, "Run", {"A", "B"}}}},
        TriggerCase{"two triggers of one transition", {{{"A", "B", "Unused"}, "Jump", {"Unused"}}}},
        TriggerCase{"half the conditions consume nothing", {{{"A"}, "Idle", {"A"}}, {{"B"}, "Jump", {}}}},
        TriggerCase{"one transition per pass", {{{"Go", "Back"}, "Run", {"Back"}}, {{}, "Idle", {}}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameterised test names, and
        // the names must be unique. The readable case names contain spaces and colons, so two of
        // them must not differ in punctuation alone.
        std::string n = info.param.name;
        // The cast matters because isalnum is undefined for negative char values.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// Go reaches Run on the first frame. Had Back survived the reset, the second frame would return to
// Idle and the third would stay there, as Go is already used up; so three frames expose a reset
// that did nothing.
TEST(AnimTriggers, ResetTriggerClearsAPendingTrigger) {
    AnimFixture f;
    Animator& a = f.animated(kTriggers);
    a.setTrigger("Back");
    a.resetTrigger("Back");
    a.setTrigger("Go");
    f.frames(3);
    EXPECT_EQ(a.currentStateName(), "Run");
}

// The order of the Idle transitions matters, since the first one that holds is taken. The default
// F of 0.5 satisfies neither the "less than 0.25" nor the "greater than 1.5" test, so cases about
// N or Flag are not disturbed by it. Off can be reached only through On.
const char* kConditions = R"({
  "parameters": [{"name": "N", "type": "int"}, {"name": "Flag", "type": "bool"},
                 {"name": "F", "type": "float", "default": 0.5}],
  "states": [{"name": "Idle", "clip": "c"}, {"name": "Eq", "clip": "c"}, {"name": "Gt", "clip": "c"},
             {"name": "Lt", "clip": "c"}, {"name": "On", "clip": "c"}, {"name": "Off", "clip": "c"},
             {"name": "Ne", "clip": "c"}, {"name": "Fl", "clip": "c"}],
  "transitions": [{"from": "Idle", "to": "Eq", "when": [{"param": "N", "equals": 2}]},
                  {"from": "Idle", "to": "Gt", "when": [{"param": "N", "greater": 5}]},
                  {"from": "Idle", "to": "Lt", "when": [{"param": "N", "less": -1}]},
                  {"from": "Idle", "to": "On", "when": [{"param": "Flag", "is": true}]},
                  {"from": "Idle", "to": "Ne", "when": [{"param": "N", "notEquals": 0}, {"param": "F", "less": 0.25}]},
                  {"from": "Idle", "to": "Fl", "when": [{"param": "F", "greater": 1.5}]},
                  {"from": "On", "to": "Off", "when": [{"param": "Flag", "is": false}]}],
  "clips": {"c": {"length": 1, "loop": true}}
})";

// Values for the three parameters, and the state expected one frame after they are set. Cases not
// about F pass 0.5, which holds no F condition.
struct ConditionCase {
    const char* name;
    int n;
    bool flag;
    float f;
    const char* state;
};

class AnimConditions : public ::testing::TestWithParam<ConditionCase> {};

// A single frame is enough because the machine starts in Idle and takes at most one transition.
// Reading N and Flag back afterwards separates them from triggers, which a taken transition does
// clear.
TEST_P(AnimConditions, FirstHoldingTransitionIsTaken) {
    const auto& c = GetParam();
    AnimFixture fx;
    Animator& a = fx.animated(kConditions);
    a.setInteger("N", c.n);
    a.setBool("Flag", c.flag);
    a.setFloat("F", c.f);
    fx.frames(1);
    EXPECT_EQ(a.currentStateName(), c.state) << c.name;
    EXPECT_EQ(a.getInteger("N"), c.n) << c.name << ": conditions never change parameters";
    EXPECT_EQ(a.getBool("Flag"), c.flag) << c.name;
}

// The boundary cases show strict comparisons: 5 is not greater than 5, and -1 is not less than -1.
// In "listed order" N is 2 and Flag is true, so both Eq and On hold and the earlier Eq wins. Ne
// needs both its conditions: N of 1 differs from 0, and 0.1 is below 0.25.
INSTANTIATE_TEST_SUITE_P(Table, AnimConditions,
                         ::testing::Values(ConditionCase{"none", 0, false, 0.5f, "Idle"},
                                           ConditionCase{"equals", 2, false, 0.5f, "Eq"},
                                           ConditionCase{"not greater", 5, false, 0.5f, "Idle"},
                                           ConditionCase{"greater", 6, false, 0.5f, "Gt"},
                                           ConditionCase{"not less", -1, false, 0.5f, "Idle"},
                                           ConditionCase{"less", -3, false, 0.5f, "Lt"},
                                           ConditionCase{"bool", 0, true, 0.5f, "On"},
                                           ConditionCase{"listed order", 2, true, 0.5f, "Eq"},
                                           ConditionCase{"int and float together", 1, false, 0.1f, "Ne"},
                                           ConditionCase{"float greater", 0, false, 2.0f, "Fl"}));

// On leaves only when Flag is false, so a mistyped write that got through as false would show up
// as the state Off within the two frames run before the check.
TEST(AnimConditions, BoolFalseLeavesAndWrongTypesAreIgnored) {
    AnimFixture fx;
    Animator& a = fx.animated(kConditions);
    a.setBool("Flag", true);
    fx.frames(1);
    ASSERT_EQ(a.currentStateName(), "On");
    a.setInteger("Flag", 0);  // not an int: ignored
    a.setTrigger("N");        // not a trigger: ignored
    a.setBool("Missing", false);
    fx.frames(2);
    EXPECT_EQ(a.currentStateName(), "On");
    EXPECT_EQ(a.getInteger("N"), 0);
    a.setBool("Flag", false);
    fx.frames(1);
    EXPECT_EQ(a.currentStateName(), "Off");
}

// A (one second, 60 frames) -> B by exit time, optionally with a trigger as well.
std::string exitController(float exitTime, bool loop, bool withTrigger) {
    // std::to_string writes six decimals, so 0.5 becomes 0.500000, still a valid JSON number. B
    // has no way out, so once entered it stays current.
    return std::string(R"({"parameters": [{"name": "T", "type": "trigger"}],
      "states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "a"}],
      "transitions": [{"from": "A", "to": "B", "exitTime": )") +
           std::to_string(exitTime) + (withTrigger ? R"(, "when": [{"param": "T"}])" : "") + R"(}],
      "clips": {"a": {"length": 1, "loop": )" +
           (loop ? "true" : "false") + "}}}";
}

struct ExitCase {
    const char* name;
    float exitTime;
    bool loop;
    // Does two jobs: a positive value adds the trigger condition to the transition and also names
    // the frame, counted from 1, before which T is set.
    int triggerAtFrame;  // 0: no trigger condition
    int firstFrameInB;
};

class AnimExitTime : public ::testing::TestWithParam<ExitCase> {};

// Runs frame by frame and records the first one that ends in B. If B is not reached within 200
// frames `entered` stays 0, which matches no case and so fails.
TEST_P(AnimExitTime, FiresOnTheFirstPassThatPlayedThatMuch) {
    const auto& c = GetParam();
    AnimFixture fx;
    Animator& a = fx.animated(exitController(c.exitTime, c.loop, c.triggerAtFrame > 0));
    int entered = 0;
    for (int frame = 1; frame <= 200 && !entered; ++frame) {
        if (frame == c.triggerAtFrame) a.setTrigger("T");
        fx.frames(1);
        if (a.isInState("B")) entered = frame;
    }
    // Frame 1 shows time 0; each later pass plays 1/60 s.
    EXPECT_EQ(entered, c.firstFrameInB) << c.name;
    // Also covers the case where T is set on frame 5 and has to wait until frame 31: the
    // transition that finally fires clears it.
    if (c.triggerAtFrame > 0) {
        EXPECT_FALSE(a.isTriggerSet("T")) << c.name;
    }
}

// Frame n has played (n - 1)/60 of the one-second clip, so 0.5 is reached on frame 31 and 1.0 on
// frame 61. An exit time of 1.5 on a looping clip needs 90 steps, hence frame 91: played time is
// counted across loops, not wrapped. With T set on frame 40, 39/60 is already past 0.5, so it
// fires on that same frame.
INSTANTIATE_TEST_SUITE_P(Table, AnimExitTime,
                         ::testing::Values(ExitCase{"half", 0.5f, false, 0, 31},
                                           ExitCase{"end of a one-shot clip", 1.0f, false, 0, 61},
                                           ExitCase{"one and a half loops", 1.5f, true, 0, 91},
                                           ExitCase{"trigger before the exit time waits", 0.5f, false, 5, 31},
                                           ExitCase{"trigger after the exit time fires at once", 0.5f, false,
                                                    40, 40},
                                           ExitCase{"zero: the entry pass itself", 0.0f, false, 0, 1}));

// REENTER is a placeholder, and the text is not valid JSON until a test replaces it with true or
// false. Hurt returns to Idle after one full clip length.
const char* kAnyState = R"({
  "parameters": [{"name": "Hit", "type": "trigger"}],
  "states": [{"name": "Idle", "clip": "c"}, {"name": "Hurt", "clip": "c"}],
  "transitions": [{"from": "*", "to": "Hurt", "when": [{"param": "Hit"}], "reenter": REENTER},
                  {"from": "Hurt", "to": "Idle", "exitTime": 1}],
  "clips": {"c": {"length": 1}}
})";

// One setting of the `reenter` flag, with the time and the trigger state expected after hitting an
// object that is already in Hurt.
struct AnyCase {
    bool reenter;
    float normalizedAfter;  // after the second hit and one more frame
    bool hitStillSet;
};

class AnimAnyState : public ::testing::TestWithParam<AnyCase> {};

// Both variants end in Hurt, so the state name cannot tell them apart. The normalised time can: a
// re-entry starts over at 0, while a barred one plays on.
TEST_P(AnimAnyState, ReentryIsBarredOnlyWhenAsked) {
    const auto& c = GetParam();
    std::string text = kAnyState;
    // 7 is the length of the placeholder REENTER; the two must change together.
    text.replace(text.find("REENTER"), 7, c.reenter ? "true" : "false");
    AnimFixture fx;
    Animator& a = fx.animated(text);
    fx.frames(1);
    a.setTrigger("Hit");
    fx.frames(1);
    ASSERT_TRUE(a.isInState("Hurt"));
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0);
    // Half the clip, well short of the exit time of 1, so Hurt cannot end by itself before the
    // second hit.
    fx.frames(30);
    a.setTrigger("Hit");
    fx.frames(1);
    EXPECT_TRUE(a.isInState("Hurt"));
    EXPECT_NEAR(a.normalizedTime(), c.normalizedAfter, 1e-4) << "reenter " << c.reenter;
    EXPECT_EQ(a.isTriggerSet("Hit"), c.hitStillSet) << "reenter " << c.reenter;
}

// Hurt is entered at time 0 and then runs 30 + 1 frames, giving 31/60 when re-entry is barred. The
// float divisor is needed, as integer division would yield 0.
INSTANTIATE_TEST_SUITE_P(Table, AnimAnyState,
                         ::testing::Values(AnyCase{true, 0.0f, false}, AnyCase{false, 31 / 60.0f, true}));

// The first Hit enters Hurt on frame 1; the second is barred there and stays pending while the
// clip plays out.
TEST(AnimAnyState, BarredTriggerWaitsAndFiresFromAnotherState) {
    std::string text = kAnyState;
    text.replace(text.find("REENTER"), 7, "false");
    AnimFixture fx;
    Animator& a = fx.animated(text);
    a.setTrigger("Hit");
    fx.frames(2);
    a.setTrigger("Hit");
    int back = 0;
    // Hurt ends one second after its entry, roughly 59 frames into this loop, so 80 leaves some
    // slack while still ending the loop if Idle is never reached.
    for (int i = 1; i <= 80 && !back; ++i) {
        fx.frames(1);
        if (a.isInState("Idle")) back = i;
    }
    ASSERT_GT(back, 0);
    // The pending Hit takes the machine back into Hurt on the pass after it reached Idle.
    fx.frames(1);
    EXPECT_TRUE(a.isInState("Hurt"));
    EXPECT_FALSE(a.isTriggerSet("Hit"));
}

// position.x goes 0 -> 1 over one second.
const char* kRamp = R"({
  "states": [{"name": "S", "clip": "ramp", "speed": STATESPEED}],
  "clips": {"ramp": {"length": 1, "tracks": [{"property": "position.x", "keys": [[0, 0], [1, 1]]}]}}
})";

// Three factors that multiply together, the number of frames to run, and the position.x expected
// after them.
struct SpeedCase {
    float animatorSpeed, stateSpeed, timeScale;
    int frames;
    float x;
};

class AnimSpeed : public ::testing::TestWithParam<SpeedCase> {};

// The ramp rises by 1 over 1 second, so position.x reads directly as the clip time in seconds.
TEST_P(AnimSpeed, ClipTimeIsScaledStepTimesBothSpeeds) {
    const auto& c = GetParam();
    std::string text = kRamp;
    text.replace(text.find("STATESPEED"), 10, std::to_string(c.stateSpeed));
    AnimFixture fx;
    Animator& a = fx.animated(text);
    a.setSpeed(c.animatorSpeed);
    fx.engine->time().setTimeScale(c.timeScale);
    fx.frames(c.frames);
    EXPECT_NEAR(a.object().localPosition().x, c.x, 1e-4)
        << "speed " << c.animatorSpeed << " state " << c.stateSpeed << " scale " << c.timeScale;
}

// Clip time is (frames - 1)/60 times the three factors. Speed 2 for 16 frames gives 15/60 * 2 =
// 0.5, and a time scale of 0.5 for 31 frames gives 30/60 * 0.5 = 0.25. Speed 2 for 61 frames would
// reach 2 seconds, past the end of the ramp, and x holds at the last key's 1.
INSTANTIATE_TEST_SUITE_P(Table, AnimSpeed,
                         ::testing::Values(SpeedCase{1, 1, 1, 31, 0.5f}, SpeedCase{0, 1, 1, 31, 0.0f},
                                           SpeedCase{2, 1, 1, 16, 0.5f}, SpeedCase{2, 1, 1, 61, 1.0f},
                                           SpeedCase{2, 0.5f, 1, 31, 0.5f}, SpeedCase{1, 1, 0, 31, 0.0f},
                                           SpeedCase{1, 1, 0.5f, 31, 0.25f}));

// After 31 frames the clip stands at 0.5. Speed 0 freezes that time but not the writing, so the 5
// set by hand must be back at 0.5 one frame later.
TEST(AnimSpeed, SpeedZeroStillWritesEveryPass) {
    std::string text = kRamp;
    text.replace(text.find("STATESPEED"), 10, "1");
    AnimFixture fx;
    Animator& a = fx.animated(text);
    fx.frames(31);
    a.setSpeed(0);
    a.object().setLocalPosition({5, 0, 0});  // a script's write is overwritten by the next pass
    fx.frames(1);
    EXPECT_NEAR(a.object().localPosition().x, 0.5f, 1e-4);
}

// Five frames at 12 per second; the held frame number is an int parameter, like the crack overlay.
class HoldFrame : public StateBehaviourOf<HoldFrame> {
  public:
    void onStateUpdate(Animator& a) override {
        const int n = a.getInteger("Frame");
        // Clip length times frame rate is the number of frames, so this is n over that count: for
        // n = 3, 3 / (5/12) / 12 = 0.6. Replaying the current state on each update puts the clip
        // back to that time, so elapsed time does not build up.
        a.play(a.currentStateName(), n / a.currentClipLength() / a.currentClipFrameRate());
    }
};

// BEHAVIOURS is replaced by a behaviour object or by nothing, which leaves an empty list. Length
// and key times are in frames, so 5 means 5/12 of a second. Each key's value equals its frame
// number, so the probe's `count` tells which frame is showing.
const char* kFrames = R"({
  "parameters": [{"name": "Frame", "type": "int"}],
  "states": [{"name": "Crack", "clip": "c", "behaviours": [BEHAVIOURS]}],
  "clips": {"c": {"frameRate": 12, "timeIn": "frames", "length": 5, "loop": true,
                  "tracks": [{"component": "AnimProbe", "field": "count",
                              "keys": [[0, 0], [1, 1], [2, 2], [3, 3], [4, 4]]}]}}
})";

class AnimHold : public ::testing::TestWithParam<int> {};

// Forty frames span about 0.65 s, longer than the clip's 5/12 s, so a clip that was not held would
// run through its frames and wrap. The check on the very first frame also requires the behaviour's
// play to take effect in the same pass.
TEST_P(AnimHold, BehaviourHoldsTheFrameWhateverTheStep) {
    AnimFixture fx;
    registerStateBehaviour<HoldFrame>(fx.engine->registry(), "TestHoldFrame");
    std::string text = kFrames;
    text.replace(text.find("BEHAVIOURS"), 10, R"({"kind": "TestHoldFrame"})");
    Animator& a = fx.animated(text);
    a.setInteger("Frame", GetParam());
    for (int i = 0; i < 40; ++i) {
        fx.frames(1);
        ASSERT_EQ(AnimFixture::probe(a).count, GetParam()) << "frame " << i;
    }
}

// Without the behaviour, play is called from outside before each frame. The pass that follows must
// show the requested time itself, not that time plus a step.
TEST_P(AnimHold, PlayFromAFrameStepShowsThatTime) {
    AnimFixture fx;
    std::string text = kFrames;
    text.replace(text.find("BEHAVIOURS"), 10, "");
    Animator& a = fx.animated(text);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(a.play("Crack", GetParam() / 5.0f));
        fx.frames(1);
        ASSERT_EQ(AnimFixture::probe(a).count, GetParam()) << "frame " << i;
    }
    // One extra step of 1/60 s would move this by 0.04, far beyond the tolerance, even where
    // `count` still showed the right frame.
    EXPECT_NEAR(a.normalizedTime(), GetParam() / 5.0f, 1e-5);
    EXPECT_FLOAT_EQ(a.currentClipLength(), 5 / 12.0f);
    EXPECT_FLOAT_EQ(a.currentClipFrameRate(), 12);
}

// Covers each of the clip's five frames, from the first to the last one before the loop wraps.
INSTANTIATE_TEST_SUITE_P(Frames, AnimHold, ::testing::Values(0, 1, 2, 3, 4));

// An unknown name is reported through the return value. A known one is entered directly: Jump is
// reached here without A or B being set.
TEST(AnimPlay, UnknownStateIsRefused) {
    AnimFixture fx;
    Animator& a = fx.animated(kTriggers);
    EXPECT_FALSE(a.play("Nowhere", 0));
    EXPECT_TRUE(a.play("Jump", 0.5f));
    fx.frames(1);
    EXPECT_TRUE(a.isInState("Jump"));
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-6);
}

// Eq has no transition out and Gt is reachable only from Idle, so ending in Gt proves that the
// machine restarted at its default state. The restart and the transition both fit in the single
// frame after reactivation.
TEST(AnimActivation, SwitchedOffObjectRestartsAtTheDefaultStateKeepingParameters) {
    AnimFixture fx;
    Animator& a = fx.animated(kConditions);
    a.setInteger("N", 2);
    fx.frames(1);
    ASSERT_TRUE(a.isInState("Eq"));
    a.object().setActive(false);
    fx.frames(3);
    EXPECT_TRUE(a.isInState("Eq")) << "an inactive animator does not run";
    // Set while the object is inactive: the value must be stored now and survive the restart.
    a.setInteger("N", 9);
    a.object().setActive(true);
    fx.frames(1);
    EXPECT_TRUE(a.isInState("Gt")) << "back at Idle, then on by the kept parameter";
}

}  // namespace
}  // namespace tamago::test
