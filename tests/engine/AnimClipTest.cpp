// Clips: events sampled by time (start, end, large steps, loops), field tracks and the rule by
// which a short bool key is seen by frame steps, the other animated properties, and bad files.
#include <gtest/gtest.h>

#include <set>

#include "engine/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/world/SpriteRenderer.h"
#include "tests/engine/AnimTestSupport.h"

namespace tamago::test {
namespace {

// The events are listed out of time order on purpose, and one sits exactly at the clip's 0.5 s
// length. Each argument is the event's rank in time, so a correct pass through the clip reads 0,
// 1, 2.
std::string eventController(bool loop) {
    return std::string(R"({"states": [{"name": "S", "clip": "e"}],
      "clips": {"e": {"length": 0.5, "loop": )") +
           (loop ? "true" : "false") + R"(,
        "events": [{"time": 0.25, "call": "Mark", "arg": 1}, {"time": 0, "call": "Mark", "arg": 0},
                   {"time": 0.5, "call": "Mark", "arg": 2}]}}})";
}

using Marks = std::vector<std::pair<uint64_t, int>>;
struct EventCase {
    // Free text with spaces and punctuation, so it goes only into the failure message; the gtest
    // name is built from the case's index.
    const char* name;
    bool loop;
    float timeScale;  // the frame step is timeScale / 60 seconds
    int frames;
    Marks expected;  // (frame, event argument)
};

class AnimEvents : public ::testing::TestWithParam<EventCase> {};

// The first pass shows clip time 0 at any time scale, so frame k stands at (k - 1) × timeScale /
// 60 seconds. The whole list is compared, which checks the order of events within one frame as
// well as their number.
TEST_P(AnimEvents, FireOncePerPassOfTheClipWhateverTheStep) {
    const auto& c = GetParam();
    AnimFixture fx;
    Animator& a = fx.animated(eventController(c.loop));
    fx.engine->time().setTimeScale(c.timeScale);
    fx.frames(c.frames);
    EXPECT_EQ(AnimFixture::probe(a).marks, c.expected) << c.name;
}

// Looping with 0.4 s steps: frame 2 stands at 0.4 s and has passed 0.25, giving mark 1. Frame 3
// reaches 0.8 s, so it fires the end (2), the start after the wrap (0) and 0.25 of the second loop
// (1). Frame 4 reaches 1.2 s, only 0.2 s into the third loop, so it gives 2 and 0 but no 1.
// Landing exactly on the end of a loop, as frame 31 does at 60 fps, already counts as the wrap and
// fires both.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimEvents,
    ::testing::Values(
        EventCase{"one-shot at 60 fps", false, 1, 60, {{1, 0}, {16, 1}, {31, 2}}},
        EventCase{"one-shot, 0.4 s steps jump over the middle", false, 24, 6, {{1, 0}, {2, 1}, {3, 2}}},
        EventCase{"looping at 60 fps: end and start both at each wrap",
                  true,
                  1,
                  61,
                  {{1, 0}, {16, 1}, {31, 2}, {31, 0}, {46, 1}, {61, 2}, {61, 0}}},
        EventCase{
            "looping, 0.4 s steps", true, 24, 4, {{1, 0}, {2, 1}, {3, 2}, {3, 0}, {3, 1}, {4, 2}, {4, 0}}},
        EventCase{"a step of two whole loops",
                  true,
                  60,
                  2,
                  {{1, 0}, {2, 1}, {2, 2}, {2, 0}, {2, 1}, {2, 2}, {2, 0}}},
        EventCase{"paused: the entry only", false, 0, 30, {{1, 0}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AnimEvents, EventWithoutArgumentCallsEveryComponentThatHasTheOperation) {
    AnimFixture fx;
    Animator& a = fx.animated(R"({"states": [{"name": "S", "clip": "e"}],
      "clips": {"e": {"length": 1, "events": [{"time": 0.1, "call": "Hit"}]}}})");
    // A second probe on the same object; the fixture's own is the first, hence the two expected
    // below.
    a.object().add<AnimProbe>();
    // 30 frames reach 29/60 s, well past the event at 0.1 s but short of the clip's end, so one
    // call per probe is due.
    fx.frames(30);
    const auto probes = a.object().getAll<AnimProbe>();
    // Must stop the test on a wrong count, because the next lines index both entries.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0]->hits, 1);
    EXPECT_EQ(probes[1]->hits, 1);
}

TEST(AnimEvents, TransitionFiresTheNewStatesStartEventInTheSamePass) {
    AnimFixture fx;
    Animator& a = fx.animated(R"({"parameters": [{"name": "Go", "type": "trigger"}],
      "states": [{"name": "Idle", "clip": "idle"}, {"name": "Act", "clip": "act"}],
      "transitions": [{"from": "Idle", "to": "Act", "when": [{"param": "Go"}]}],
      "clips": {"idle": {"length": 1, "loop": true},
                "act": {"length": 1, "events": [{"time": 0, "call": "Mark", "arg": 7}]}}})");
    fx.frames(5);
    // Set between frames 5 and 6, so pass 6 takes the transition. The mark carries frame 6, which
    // shows that entering Act and firing its event at time 0 are not spread over two passes.
    a.setTrigger("Go");
    fx.frames(1);
    EXPECT_EQ(AnimFixture::probe(a).marks, (Marks{{6, 7}}));
}

// An event that sends its own machine to another state, as a scene's operation may.
class StateJumper : public Component {
  public:
    // Runs while the animator is still playing the events of the current pass, so the state
    // changes underneath it. The state name comes from the event's "arg".
    void Jump(const std::string& state) { object().get<Animator>()->play(state, 0); }
};

TEST(AnimEvents, StatePlayedFromAnEventFiresItsStartEventOnce) {
    AnimFixture fx;
    // The clip's "call" finds the method by this registered name, not by the C++ one.
    fx.engine->registry().add<StateJumper>("StateJumper").op("Jump", &StateJumper::Jump);
    Animator& a = fx.animated(R"({"states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}],
      "clips": {"a": {"length": 1, "events": [{"time": 0.1, "call": "Jump", "arg": "B"}]},
                "b": {"length": 1, "events": [{"time": 0, "call": "Mark", "arg": 7},
                                              {"time": 0.5, "call": "Mark", "arg": 8}]}}})");
    a.object().add<StateJumper>();
    // The event at 0.1 s falls in pass 7, 6/60 s after pass 1. B's clock runs from that pass, so
    // its event at 0.5 s comes 30 frames later, in frame 37, even though its start event waited
    // until frame 8.
    fx.frames(60);
    ASSERT_TRUE(a.isInState("B"));
    // Pass 7 plays A's event and shows B at 0; B's start event fires with the next pass.
    EXPECT_EQ(AnimFixture::probe(a).marks, (Marks{{8, 7}, {37, 8}}));
}

// Both states play the same clip, which has no tracks or events, so only the state's name can tell
// whether the transition on Go was taken. Start is listed first, which makes it the default state.
const char* kNextController = R"({"parameters": [{"name": "Go", "type": "trigger"}],
  "states": [{"name": "Start", "clip": "c"}, {"name": "Gone", "clip": "c"}],
  "transitions": [{"from": "Start", "to": "Gone", "when": [{"param": "Go"}]}],
  "clips": {"c": {"length": 1, "loop": true}}})";

// An event that gives its machine another controller, then sets one of the new one's triggers.
class ControllerSwapper : public Component {
  public:
    // Filled in by the test before any frame runs; Swap hands it to the animator.
    std::shared_ptr<AnimatorController> next;
    void Swap() {
        auto* a = object().get<Animator>();
        // Has to come before setTrigger: the controller being replaced has no parameter "Go", only
        // the new one does.
        a->controller = next;
        a->setTrigger("Go");
    }
};

TEST(AnimEvents, ControllerSwappedByAnEventStartsAtItsDefaultStateNextPass) {
    AnimFixture fx;
    fx.engine->registry().add<ControllerSwapper>("ControllerSwapper").op("Swap", &ControllerSwapper::Swap);
    Animator& a = fx.animated(R"({"states": [{"name": "A", "clip": "a"}],
      "clips": {"a": {"length": 1, "events": [{"time": 0.1, "call": "Swap"}]}}})");
    a.object().add<ControllerSwapper>().next = fx.controller(kNextController);
    fx.frames(7);  // pass 7 plays the swap
    // Go is already set here, yet the new machine still stands in its default state; the
    // transition is left to the next pass.
    EXPECT_TRUE(a.isInState("Start"));
    fx.frames(1);
    EXPECT_TRUE(a.isInState("Gone"));
    // Taking the transition uses the trigger up.
    EXPECT_FALSE(a.isTriggerSet("Go"));
}

// A clip at 60 frames per second whose only track raises `flag` from frame `on` to frame `off`.
std::string flagController(int on, int off, bool loop) {
    // Times and length are in frames because of "timeIn". The leading key at 0 keeps the flag down
    // until `on`. With `on` = 0 two keys share time 0, and the later one, true, has to win.
    return R"({"states": [{"name": "S", "clip": "f"}],
      "clips": {"f": {"frameRate": 60, "timeIn": "frames", "length": 30, "loop": )" +
           std::string(loop ? "true" : "false") + R"(,
        "tracks": [{"component": "AnimProbe", "field": "flag",
                    "keys": [[0, false], [)" +
           std::to_string(on) + ", true], [" + std::to_string(off) + ", false]]}]}}}";
}

struct FlagCase {
    const char* name;
    int on, off;
    bool loop;
    // Doubles as the time scale: the clip runs at 60 frames per second, so a scale of 4 moves it 4
    // clip frames per frame.
    int stepFrames;  // frames of clip time per frame step
    int frames;
    std::set<uint64_t> seen;  // frames whose frame step reads the flag true
};

class AnimFlagRule : public ::testing::TestWithParam<FlagCase> {};

// The pass of frame k shows clip frame (k - 1) × step; the frame step of frame k + 1 reads it.
TEST_P(AnimFlagRule, ShortBoolKeyIsSeenByTheFrameStepsItCovers) {
    const auto& c = GetParam();
    AnimFixture fx;
    Animator& a = fx.animated(flagController(c.on, c.off, c.loop));
    fx.engine->time().setTimeScale(static_cast<float>(c.stepFrames));
    fx.frames(c.frames);
    const auto& seen = AnimFixture::probe(a).flagSeen;
    // Compared as a set, so only which frames read true matters, not the order or number of
    // entries.
    EXPECT_EQ(std::set<uint64_t>(seen.begin(), seen.end()), c.seen) << c.name;
}

// With 4-frame steps, passes 3 and 4 show clip frames 8 and 12, so a key from 10 to 11 is never
// landed on. It is still raised by pass 4, which steps over it, and read by frame step 5. In the
// looping case pass 9 goes from frame 28 to 32, over 29 and the wrap, so frame step 10 reads it;
// the same happens in pass 16, from 56 to 60, for frame step 17.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimFlagRule,
    ::testing::Values(FlagCase{"three frames", 10, 13, false, 1, 30, {12, 13, 14}},
                      FlagCase{"one frame", 10, 11, false, 1, 30, {12}},
                      FlagCase{"one frame inside a 4-frame step", 10, 11, false, 4, 10, {5}},
                      FlagCase{"three frames inside a 4-frame step", 10, 13, false, 4, 10, {5}},
                      FlagCase{"from the first frame", 0, 2, false, 1, 10, {2, 3}},
                      FlagCase{"last frame of a loop, across the wrap", 29, 30, true, 4, 18, {10, 17}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AnimFieldTracks, FloatInterpolatesIntStepsAndAScriptWriteIsOverwritten) {
    AnimFixture fx;
    // Two tracks write `level` with the same keys, one linear and one stepped, so the order of
    // writing shows in the result: at clip frame 5 the first gives 0.5 and the second 0.
    Animator& a = fx.animated(R"({"states": [{"name": "S", "clip": "c"}],
      "clips": {"c": {"timeIn": "frames", "length": 20, "tracks": [
        {"component": "AnimProbe", "field": "level", "keys": [[0, 0], [10, 1]]},
        {"component": "AnimProbe", "field": "count", "keys": [[0, 0], [10, 10]]},
        {"component": "AnimProbe", "field": "level", "interpolation": "step", "keys": [[0, 0], [10, 1]]}]}}})");
    fx.frames(6);  // clip frame 5
    // The stepped level track is listed last, so it writes last.
    EXPECT_FLOAT_EQ(AnimFixture::probe(a).level, 0);
    // An int track holds its last key instead of interpolating; halfway between 0 and 10 it would
    // otherwise read 5.
    EXPECT_EQ(AnimFixture::probe(a).count, 0);
    // Written between passes to stand for a script; the next pass must replace it with the track's
    // value.
    AnimFixture::probe(a).count = 99;
    fx.frames(6);  // clip frame 11
    // Clip frame 11 is beyond the last key at 10, whose value holds until the clip ends.
    EXPECT_EQ(AnimFixture::probe(a).count, 10);
    EXPECT_FLOAT_EQ(AnimFixture::probe(a).level, 1);
}

// The linear track alone, since in the test above its value is hidden by the stepped track that
// writes after it.
TEST(AnimFieldTracks, LinearFloatHalfway) {
    AnimFixture fx;
    Animator& a = fx.animated(R"({"states": [{"name": "S", "clip": "c"}],
      "clips": {"c": {"timeIn": "frames", "length": 20, "tracks": [
        {"component": "AnimProbe", "field": "level", "keys": [[0, 0], [10, 1]]}]}}})");
    fx.frames(6);
    EXPECT_NEAR(AnimFixture::probe(a).level, 0.5f, 1e-4);
}

TEST(AnimTracks, TransformActiveEnabledColourAndAlpha) {
    AnimFixture fx;
    SceneObject& root = fx.engine->createObject("Root");
    SceneObject& kid = fx.engine->createObject("Kid", &root);
    SceneObject& off = fx.engine->createObject("Off", &kid);
    auto& sr = kid.add<SpriteRenderer>();
    auto& group = root.add<CanvasGroup>();
    auto& probe = root.add<AnimProbe>();
    auto& a = root.add<Animator>();
    // Paths start from the animator's own object, and a track without one acts on Root itself. The
    // last track points at an object that does not exist: it must neither fail the load nor keep
    // the other tracks from being applied. The colour keys mix both accepted forms, a list of
    // numbers and a hex string.
    a.controller = fx.controller(R"({"states": [{"name": "S", "clip": "c"}],
      "clips": {"c": {"length": 1, "tracks": [
        {"path": "Kid", "property": "scale", "keys": [[0, 1], [1, 3]]},
        {"path": "Kid", "property": "position.y", "keys": [[0, 0], [1, -2]]},
        {"property": "rotation", "keys": [[0, 0], [1, 90]]},
        {"path": "Kid/Off", "property": "active", "keys": [[0, true], [0.5, false]]},
        {"property": "enabled", "component": "AnimProbe", "keys": [[0, true], [0.25, false]]},
        {"path": "Kid", "property": "color", "keys": [[0, [1, 1, 1, 1]], [1, "#00000000"]]},
        {"property": "alpha", "keys": [[0, 1], [1, 0]]},
        {"path": "Missing", "property": "rotation", "keys": [[0, 5]]}]}}})");
    fx.frames(31);  // half a second
    EXPECT_NEAR(kid.localScale().x, 2, 1e-4);
    EXPECT_NEAR(kid.localScale().y, 2, 1e-4);
    // A single number in a scale key drives x and y only; z keeps its 1.
    EXPECT_FLOAT_EQ(kid.localScale().z, 1);
    EXPECT_NEAR(kid.localPosition().y, -1, 1e-4);
    EXPECT_NEAR(root.rotation(), 45, 1e-3);
    // The pass stands exactly on the key at 0.5 s, and a key counts from its own time on.
    EXPECT_FALSE(off.activeSelf());
    EXPECT_FALSE(probe.enabled());
    EXPECT_NEAR(sr.color.r, 0.5f, 1e-4);
    EXPECT_NEAR(sr.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(group.alpha, 0.5f, 1e-4);
}

// Any kind can take sprite, colour and alpha tracks: they write the field its registration marks
// animated, and leave alone a field of the same type that is not marked.
class Lantern : public Component {
  public:
    Color glow{1, 1, 1, 1};
    // Registered ahead of `glow` and of the same type, so choosing simply the first colour field
    // would animate this one and fail the test.
    Color frame{1, 1, 1, 1};
    std::shared_ptr<Sprite> picture;
};

TEST(AnimTracks, WriteTheFieldsAKindMarksAnimated) {
    AnimFixture fx;
    // Each animated() marks the field registered just before it, so `frame` stays unmarked while
    // `glow` and `picture` are marked.
    fx.engine->registry()
        .add<Lantern>("Lantern")
        .field("frame", &Lantern::frame)
        .field("glow", &Lantern::glow)
        .animated()
        .field("picture", &Lantern::picture)
        .animated();
    SceneObject& root = fx.engine->createObject("Root");
    auto& lantern = root.add<Lantern>();
    auto& a = root.add<Animator>();
    // Both tracks end up in `glow`. The colour track keeps alpha at 1 throughout, so the 0.5
    // expected below can only come from the alpha track, which must change that channel and leave
    // r, g and b as they are.
    a.controller = fx.controller(R"({"states": [{"name": "S", "clip": "c"}],
      "clips": {"c": {"length": 1, "tracks": [
        {"property": "color", "keys": [[0, [1, 1, 1, 1]], [1, [0, 0, 0, 1]]]},
        {"property": "alpha", "component": "Lantern", "keys": [[0, 1], [1, 0]]}]}}})");
    fx.frames(31);  // half a second
    EXPECT_NEAR(lantern.glow.r, 0.5f, 1e-4);
    EXPECT_NEAR(lantern.glow.a, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(lantern.frame.r, 1);  // same type, not marked
    EXPECT_FLOAT_EQ(lantern.frame.a, 1);
    const ComponentKind* kind = fx.engine->registry().find("Lantern");
    ASSERT_TRUE(kind);
    // The marked field is looked up by value type, which is how a sprite track would find
    // `picture`; a type with no marked field gives null, as float does on the next line.
    EXPECT_EQ(kind->animatedField(typeid(std::shared_ptr<Sprite>)), kind->field("picture"));
    EXPECT_EQ(kind->animatedField(typeid(float)), nullptr);
}

struct BadFile {
    const char* text;
    // A part of the expected error, not the whole text.
    const char* message;
};

class AnimBadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(AnimBadFiles, AreRefusedWithThePathOfTheFault) {
    AnimFixture fx;
    std::string error;
    // The texts are well-formed JSON, so the refusal comes from this call. The path is just a name
    // for the error text; the test writes no such file.
    auto c = parseAnimatorController(*fx.engine, Json::parse(GetParam().text), "anim/bad.json", error);
    EXPECT_FALSE(c);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // Searching backwards from position 0 can match only there, so this checks that the message
    // begins with the file's name.
    EXPECT_EQ(error.rfind("anim/bad.json: ", 0), 0u) << error;
}

// Each text is otherwise complete, often with the empty clip {}, so that the fault named is the
// one met. Indices in the paths count from 0: keys/1/0 is the time of the second key, 0.5, which
// lies before the first key's 1.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimBadFiles,
    ::testing::Values(
        BadFile{R"({"states": []})", "/states: expected a list of at least one state"},
        BadFile{R"({"states": [{"name": "S", "clip": "none"}]})", "no clip named \"none\""},
        BadFile{R"({"states": [{"name": "S", "clip": "c"}], "clips": {"c": {}},
                    "transitions": [{"from": "S", "to": "T"}]})",
                "/transitions/0/to: no state named \"T\""},
        BadFile{R"({"states": [{"name": "S", "clip": "c"}], "clips": {"c": {}},
                    "transitions": [{"from": "S", "to": "S", "when": [{"param": "X"}]}]})",
                "no parameter named \"X\""},
        BadFile{R"({"parameters": [{"name": "N", "type": "int"}], "states": [{"name": "S", "clip": "c"}],
                    "clips": {"c": {}}, "transitions": [{"from": "*", "to": "S", "when": [{"param": "N"}]}]})",
                "is not a trigger"},
        BadFile{R"({"states": [{"name": "S", "clip": "c"}],
                    "clips": {"c": {"tracks": [{"property": "wobble", "keys": [[0, 1]]}]}}})",
                "/clips/c/tracks/0/property: unknown property"},
        BadFile{R"({"states": [{"name": "S", "clip": "c"}],
                    "clips": {"c": {"tracks": [{"component": "AnimProbe", "field": "marks", "keys": [[0, 1]]}]}}})",
                "has no bool, int or float field \"marks\""},
        BadFile{R"({"states": [{"name": "S", "clip": "c"}],
                    "clips": {"c": {"tracks": [{"property": "rotation", "keys": [[1, 0], [0.5, 1]]}]}}})",
                "/clips/c/tracks/0/keys/1/0: key times must not go back"},
        BadFile{
            R"({"states": [{"name": "S", "clip": "c", "behaviours": [{"kind": "Nope"}]}], "clips": {"c": {}}})",
            "unknown state behaviour \"Nope\""},
        BadFile{R"({"states": [{"name": "S", "clip": "c"}], "clips": {"c": {"frameRate": 0}}})",
                "the frame rate must be above 0"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AnimFiles, ControllerAndClipFilesLoadThroughAssets) {
    AnimFixture fx;
    fx.res.write("anim/clips/walk.json", R"({"length": 2, "loop": true,
        "tracks": [{"property": "position.x", "keys": [[0, 0], [2, 4]]}]})");
    // The controller has no "clips" of its own; the state names the clip by its file.
    fx.res.write("anim/walker.json", R"({"states": [{"name": "Walk", "clip": "anim/clips/walk.json"}]})");
    std::string error;
    auto c = fx.engine->assets().load<AnimatorController>(Json{{"controller", "anim/walker.json"}}, error);
    ASSERT_TRUE(c) << error;
    EXPECT_FLOAT_EQ(c->states[0].clip->length, 2);
    EXPECT_TRUE(c->states[0].clip->loop);
    // Comparing the pointers tests identity: a second controller with equal contents would fail.
    EXPECT_EQ(c,
              fx.engine->assets().load<AnimatorController>(Json{{"controller", "anim/walker.json"}}, error))
        << "loaded once and shared";
    EXPECT_FALSE(fx.engine->assets().load<AnimatorController>(Json{{"controller", "anim/none.json"}}, error));
}

TEST(AnimFiles, SceneFileNamesTheController) {
    AnimFixture fx;
    fx.res.write("anim/ramp.json", R"({"states": [{"name": "S", "clip": "c"}],
        "clips": {"c": {"length": 1, "tracks": [{"property": "position.x", "keys": [[0, 0], [1, 1]]}]}}})");
    fx.res.write("scenes/anim_scene.json", R"({"objects": [{"name": "Thing", "components": [
        {"kind": "Animator", "controller": {"controller": "anim/ramp.json"}, "speed": 2}]}]})");
    // An empty string means success; otherwise the returned text shows up in the failure.
    ASSERT_EQ(fx.engine->loadSceneNow("anim_scene"), "");
    // Pass 16 is 15/60 s after the first, doubled by the scene's "speed": 2 to 0.5 s of clip time,
    // so x stands halfway from 0 to 1. If the speed were not read from the file, x would be 0.25.
    fx.frames(16);
    SceneObject* thing = fx.engine->find("Thing");
    ASSERT_TRUE(thing);
    EXPECT_NEAR(thing->localPosition().x, 0.5f, 1e-4);
}

}  // namespace
}  // namespace tamago::test
