// Scene and prefab files: references of every kind, and the error table — a bad file fails with one
// message naming the file and the JSON path, and leaves the running scene as it was.
#include <stdexcept>

#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/audio/AudioClip.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

// Loads scene and prefab JSON through a real engine and checks what the loader builds or refuses.
// SceneFiles registers the Holder component, whose fields take the kinds of reference and value
// under test, and writes a few shared files; each test then adds its own scene and loads it.
// SceneErrors reuses that fixture for a table of broken scenes, each of which must give one exact
// message and leave the previous scene running. Loading with loadSceneNow returns the error at
// once, empty on success, while loadScene takes effect in a later frame and leaves it in
// lastError.
struct Settings {
    int count = 0;
    Vec2 offset;
};

// Target of the loader tests: one field for each kind of reference or value, and operations that
// count in `hits` so a test can tell which calls ran.
struct Holder : Component {
    Ref<SceneObject> target;
    Ref<ProbeRecorder> recorder;
    std::vector<OpCall> calls;
    std::vector<Settings> settings;
    Color tint;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<AudioClip> clip;
    int hits = 0;
    void Hit() { ++hits; }
    void Add(int n) { hits += n; }
    // What content can make an operation throw: a name its tables lack.
    void Fail() {
        // Counted before the throw, so a call that fails still shows in `hits`.
        ++hits;
        throw std::invalid_argument("se99 not found");
    }
};

// EngineFixture builds the engine and the resource folder in its constructor, so both exist when
// SetUp runs. Calling reset() in a test would replace the engine and lose the Holder registration
// made here.
class SceneFiles : public EngineFixture, public ::testing::Test {
  protected:
    void SetUp() override {
        engine->registry()
            .record<Settings>()
            .field("count", &Settings::count)
            .field("offset", &Settings::offset);
        engine->registry()
            .add<Holder>("Holder")
            .field("target", &Holder::target)
            .field("recorder", &Holder::recorder)
            .field("calls", &Holder::calls)
            .field("settings", &Holder::settings)
            .field("tint", &Holder::tint)
            .field("sprite", &Holder::sprite)
            .field("clip", &Holder::clip)
            .op("Hit", &Holder::Hit)
            .op("Add", &Holder::Add)
            .op("Fail", &Holder::Fail);
        // The scene that SceneErrors has running when a bad one is asked for; its recorder logs
        // under the label "old".
        res.write(
            "scenes/old.json",
            R"({"objects": [{"name": "Old", "components": [{"kind": "ProbeRecorder", "label": "old"}]}]})");
        res.write("prefabs/Inner.json",
                  R"({"name": "Inner", "components": [{"kind": "ProbeRecorder", "label": "inner"}]})");
        // Valid JSON with a reference that resolves to nothing, for the case where an error inside
        // a prefab has to be passed on by the scene that uses it.
        res.write(
            "prefabs/Broken.json",
            R"({"name": "Broken", "components": [{"kind": "Holder", "target": {"object": "Nowhere"}}]})");
    }
};

// The prefab instance goes by the name in its own file, "Inner", which is how H refers to it. H
// also names itself as the target of its calls, so references must resolve after the objects
// exist.
TEST_F(SceneFiles, ReferencesResolveToTheLoadedObjects) {
    res.write("scenes/refs.json", R"({"objects": [
      {"prefab": "Inner", "position": [1, 2, 0]},
      {"name": "H", "components": [{"kind": "Holder",
        "target": {"object": "Inner"},
        "recorder": {"component": "Inner", "kind": "ProbeRecorder"},
        "calls": [{"target": "H", "kind": "Holder", "call": "Hit"}, {"target": "H", "kind": "Holder", "call": "Add", "arg": 5}],
        "settings": [{"count": 3, "offset": {"x": 1.5}}],
        "tint": "#ff800080"}]}]})");
    ASSERT_EQ(engine->loadSceneNow("refs"), "");
    auto* inner = engine->find("Inner");
    auto* h = engine->find("H")->get<Holder>();
    ASSERT_TRUE(inner && h);
    EXPECT_EQ(h->target.get(), inner);
    EXPECT_EQ(h->recorder.get(), inner->get<ProbeRecorder>());
    EXPECT_EQ(inner->localPosition(), (Vec3{1, 2, 0}));
    for (auto& c : h->calls) EXPECT_TRUE(c.invoke());
    // Hit adds 1 and Add adds its argument 5.
    EXPECT_EQ(h->hits, 6);
    ASSERT_EQ(h->settings.size(), 1u);
    EXPECT_EQ(h->settings[0].count, 3);
    EXPECT_FLOAT_EQ(h->settings[0].offset.x, 1.5f);
    // The eight digits are red, green, blue and alpha, so both green and alpha are 0x80 = 128 of
    // 255.
    EXPECT_NEAR(h->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
}

// A call from scene data (a button's list, an animation event) whose operation throws on bad content
// ends there: the error is said once, the calls after it still run, nothing reaches the main loop.
TEST_F(SceneFiles, AThrowingOperationCalledFromSceneDataIsReportedOnceAndEnds) {
    res.write("scenes/throws.json", R"({"objects": [{"name": "H", "components": [{"kind": "Holder",
        "calls": [{"target": "H", "kind": "Holder", "call": "Fail"}, {"target": "H", "kind": "Holder", "call": "Hit"}]}]}]})");
    ASSERT_EQ(engine->loadSceneNow("throws"), "");
    SceneObject* object = engine->find("H");
    auto* h = object->get<Holder>();
    ::testing::internal::CaptureStderr();
    // Each round runs Fail and Hit from the list and then Fail by name: 3 hits, 6 in two rounds.
    // Fail throws four times in all, yet a single line may reach stderr. Both invoke and
    // callOnObject still report the call as made, since the exception ends inside them.
    for (int round = 0; round < 2; ++round) {
        for (auto& c : h->calls) EXPECT_TRUE(c.invoke());
        EXPECT_EQ(engine->registry().callOnObject(*object, "Fail"), 1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tamago: Holder.Fail: se99 not found\n");
    EXPECT_EQ(h->hits, 6) << "every call ran, the one after the throwing one included";
}

// A sound the resource folder lacks is told once and stands in as silence; the scene loads.
TEST_F(SceneFiles, AMissingSoundIsToldOnceAndLoadsAsASilentStandIn) {
    res.write("scenes/nosound.json", R"({"objects": [{"name": "H", "components": [{"kind": "Holder",
        "clip": {"clip": "se77"}}]}]})");
    ::testing::internal::CaptureStderr();
    // The second load checks that the message is remembered across scenes, not just within one
    // load.
    ASSERT_EQ(engine->loadSceneNow("nosound"), "");
    ASSERT_EQ(engine->loadSceneNow("nosound"), "") << "a second visit";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tamago: cannot play se77: no such resource; it stays silent\n");
    const auto* h = engine->find("H")->get<Holder>();
    ASSERT_TRUE(h->clip);
    EXPECT_EQ(h->clip->name, "se77");
    EXPECT_EQ(h->clip->frames(), 0u);
}

// The scene names the leaf by its full path, "Root/Leaf", which would still lead to the original.
// The copy's references must follow the copied tree instead, so they are compared with what
// copy.find returns.
TEST_F(SceneFiles, InstantiateCopiesTheTreeAndPointsInnerReferencesAtTheCopies) {
    res.write("scenes/tree.json", R"({"objects": [{"name": "Root", "children": [
      {"name": "Leaf", "components": [{"kind": "ProbeRecorder", "label": "leaf"}]},
      {"name": "H", "components": [{"kind": "Holder", "target": {"object": "Root/Leaf"},
                                   "recorder": {"component": "Root/Leaf", "kind": "ProbeRecorder"}}]}]}]})");
    ASSERT_EQ(engine->loadSceneNow("tree"), "");
    auto* root = engine->find("Root");
    auto& copy = engine->instantiate(*root);
    ASSERT_NE(&copy, root);
    auto* h = copy.find("H")->get<Holder>();
    EXPECT_EQ(h->target.get(), copy.find("Leaf"));
    EXPECT_EQ(h->recorder.get(), copy.find("Leaf")->get<ProbeRecorder>());
    // One awake comes from loading the scene and one from the copy; no frame is run, so both
    // happen within the calls themselves.
    EXPECT_EQ(std::count(ProbeLog::entries().begin(), ProbeLog::entries().end(), "leaf:awake"), 2);
}

struct BadCase {
    const char* name;
    const char* scene;
    const char* message;  // the whole message after "scenes/bad.json: "
};

// Uses WithParamInterface because SceneFiles already derives from ::testing::Test; TestWithParam
// would bring in a second Test base and make its members ambiguous.
class SceneErrors : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

// The old scene is loaded and run first, and the log is cleared so that its own awake is not taken
// for one from the bad scene. loadScene only asks for the change; the frame after it tries the
// load and fails.
TEST_P(SceneErrors, FailWithFileAndPathAndLeaveTheSceneAlone) {
    const auto c = GetParam();
    ASSERT_EQ(engine->loadSceneNow("old"), "");
    frames(1);
    ProbeLog::entries().clear();
    res.write("scenes/bad.json", c.scene);
    engine->loadScene("bad");
    frames(1);
    // The whole text is compared, so a change to any message, path or quoting in the loader has to
    // be made in the table too.
    EXPECT_EQ(engine->lastError(), std::string("scenes/bad.json: ") + c.message) << c.name;
    EXPECT_EQ(engine->sceneName(), "old") << c.name;
    ASSERT_NE(engine->find("Old"), nullptr) << c.name;
    EXPECT_EQ(engine->roots().size(), 1u) << c.name;
    // No object of the bad scene may wake before the whole file has passed. The broken object
    // reference case tests this: its first object has a valid recorder labelled "a", and the fault
    // lies in the second.
    for (auto& e : ProbeLog::entries()) EXPECT_EQ(e.find(":awake"), std::string::npos) << c.name << ": " << e;
}

// Each message starts with a JSON pointer to the faulty value, with list positions counted from 0:
// settings/1/count is the count of the second entry. An error inside a prefab gives the place of
// the prefab in the scene, then the prefab's file and the path in it, which has no /objects part
// because a prefab file is a single object. The malformed case quotes the JSON library's own
// wording, so it depends on that library's text; its 13 characters put the end of input at column
// 14.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneErrors,
    ::testing::Values(
        BadCase{
            "malformed", R"({"objects": [)",
            "malformed JSON: [json.exception.parse_error.101] parse error at line 1, column 14: syntax error "
            "while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        BadCase{"unknown kind", R"({"objects": [{"name": "A", "components": [{"kind": "Nope"}]}]})",
                "/objects/0/components/0/kind: unknown kind \"Nope\""},
        BadCase{"unknown field",
                R"({"objects": [{"name": "A", "components": [{"kind": "ProbeRecorder", "lable": "x"}]}]})",
                "/objects/0/components/0/lable: ProbeRecorder has no field \"lable\""},
        BadCase{
            "wrong type",
            R"({"objects": [{"name": "A", "components": [{"kind": "ProbeSceneSwitcher", "afterFrames": "ten"}]}]})",
            "/objects/0/components/0/afterFrames: expected an integer, found a string"},
        BadCase{
            "wrong type in a list",
            R"({"objects": [{"name": "A", "components": [{"kind": "Holder", "settings": [{"count": 1}, {"count": 1.5}]}]}]})",
            "/objects/0/components/0/settings/1/count: expected an integer, found a number"},
        BadCase{"unknown key", R"({"objects": [{"name": "A", "colour": 3}]})",
                "/objects/0/colour: unknown key \"colour\""},
        BadCase{
            "broken object reference",
            R"({"objects": [{"name": "A", "components": [{"kind": "ProbeRecorder", "label": "a"}]}, {"name": "H", "components": [{"kind": "Holder", "target": {"object": "A/Missing"}}]}]})",
            "/objects/1/components/0/target: no object \"A/Missing\""},
        BadCase{
            "component reference of the wrong kind",
            R"({"objects": [{"name": "A"}, {"name": "H", "components": [{"kind": "Holder", "recorder": {"component": "A", "kind": "ProbeRecorder"}}]}]})",
            "/objects/1/components/0/recorder: object \"A\" has no component of kind ProbeRecorder"},
        BadCase{
            "unknown operation",
            R"({"objects": [{"name": "H", "components": [{"kind": "Holder", "calls": [{"target": "H", "kind": "Holder", "call": "Miss"}]}]}]})",
            "/objects/0/components/0/calls/0/call: Holder has no operation \"Miss\""},
        BadCase{
            "operation argument",
            R"({"objects": [{"name": "H", "components": [{"kind": "Holder", "calls": [{"target": "H", "kind": "Holder", "call": "Add", "arg": "x"}]}]}]})",
            "/objects/0/components/0/calls/0/arg: Add takes an integer argument"},
        BadCase{
            "missing sprite",
            R"({"objects": [{"name": "H", "components": [{"kind": "Holder", "sprite": {"sprite": "art/none.png"}}]}]})",
            "/objects/0/components/0/sprite: cannot load art/none.png: no such resource"},
        BadCase{"missing prefab", R"({"objects": [{"prefab": "Gone"}]})",
                "/objects/0/prefab: no prefab \"Gone\" (prefabs/Gone.json)"},
        BadCase{"error inside a prefab", R"({"objects": [{"prefab": "Broken"}]})",
                "/objects/0/prefab: prefabs/Broken.json: /components/0/target: no object \"Nowhere\""},
        BadCase{
            "colour", R"({"objects": [{"name": "H", "components": [{"kind": "Holder", "tint": "red"}]}]})",
            "/objects/0/components/0/tint: expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"red\""}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "wrong
        // type" becomes wrong_type. Names must also differ within the suite, so two cases may not
        // differ in punctuation alone. The cast is needed because isalnum is undefined for
        // negative char values.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// With no file to point into, the message is the path and the reason, without a JSON pointer.
TEST_F(SceneFiles, MissingSceneIsAnError) {
    EXPECT_EQ(engine->loadSceneNow("nothing"), "scenes/nothing.json: no such scene");
}

// Paths are relative to the resource folder: one that climbs out with ".." or starts at the root
// gives the same empty result as a missing file, without an exception.
TEST_F(SceneFiles, ResourcePathsStayInsideTheResourceFolder) {
    res.write("x.txt", "x");
    EXPECT_TRUE(engine->resources().read("x.txt"));
    EXPECT_FALSE(engine->resources().read("../x.txt"));
    EXPECT_FALSE(engine->resources().read("/etc/passwd"));
    EXPECT_FALSE(engine->resources().read("missing.txt"));
    res.write("texture/title_bg.png", "png");
    EXPECT_TRUE(engine->resources().read("texture/title_bg")) << "a name without extension finds the .png";
}

}  // namespace
}  // namespace tamago::test
