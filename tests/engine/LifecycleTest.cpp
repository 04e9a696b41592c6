// The order of the engine's callbacks across scene loads, with a surviving object, a duplicate that
// removes itself in awake, and a component added in the middle of a frame.
#include <algorithm>

#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

// Runs small JSON scenes made of probe components and checks the engine's callbacks through the
// entries the probes write to a shared log. SetUp writes the scene files, a test loads one and
// steps frames, and then entries are counted or their positions compared. Both main scenes contain
// the Keeper prefab, whose singleton survives a load, so each later load brings in a copy that has
// to remove itself. The frame numbers in the tests follow from the atFrame, waitSeconds and
// afterFrames values in the scenes and must change with them.
const char* kPrefab = R"({"name": "Keeper",
  "components": [{"kind": "ProbeSingleton", "label": "keeper"}],
  "children": [{"name": "Child", "components": [{"kind": "ProbeRecorder", "label": "keeper-child"}]}]})";

// Dup stands after Keeper because objects awake in this order: Keeper's singleton is there first,
// so Dup's is the one that goes.
const char* kSceneOne = R"({"objects": [
  {"prefab": "Keeper"},
  {"name": "A", "components": [
     {"kind": "ProbeRecorder", "label": "a"},
     {"kind": "ProbeSpawner", "addedLabel": "added", "atFrame": 2, "waitSeconds": 0.25},
     {"kind": "ProbeSceneSwitcher", "nextScene": "two", "afterFrames": 20}]},
  {"name": "Dup", "components": [{"kind": "ProbeSingleton", "label": "dup"}]},
  {"name": "Off", "active": false, "components": [{"kind": "ProbeRecorder", "label": "off"}]}]})";

const char* kSceneTwo = R"({"objects": [
  {"prefab": "Keeper"},
  {"name": "B", "components": [
     {"kind": "ProbeRecorder", "label": "b"},
     {"kind": "ProbeSceneSwitcher", "nextScene": "one", "afterFrames": 10}]}]})";

class Lifecycle : public ::testing::Test, public EngineFixture {
  protected:
    // The engine already exists at this point, built by the EngineFixture constructor; that works
    // because scenes and prefabs are read when a load asks for them.
    void SetUp() override {
        res.write("prefabs/Keeper.json", kPrefab);
        res.write("scenes/one.json", kSceneOne);
        res.write("scenes/two.json", kSceneTwo);
    }
    // The log is static and shared by all engines in the process; EngineFixture::reset empties it
    // for each test.
    const std::vector<std::string>& log() const { return ProbeLog::entries(); }
    long count(const std::string& e) const { return std::count(log().begin(), log().end(), e); }
    // Index of the n-th occurrence (0-based) of an entry, or -1.
    long at(const std::string& e, int nth = 0) const {
        // nth goes down only on a match, since && stops at a different entry: with nth 1 the first
        // match lowers it to 0 and the second is returned.
        for (size_t i = 0; i < log().size(); ++i)
            if (log()[i] == e && nth-- == 0) return static_cast<long>(i);
        return -1;
    }
    // Checks that the entries appear in the given order, with others allowed in between. A missing
    // entry gives -1, which is never greater than prev, so it fails as well.
    void expectOrder(const std::vector<std::pair<std::string, int>>& seq) const {
        long prev = -1;
        for (auto& [e, nth] : seq) {
            const long i = at(e, nth);
            EXPECT_GT(i, prev) << e << " #" << nth << " out of order";
            prev = i;
        }
    }
};

TEST_F(Lifecycle, FirstFrameRunsAwakeThenStartThenStepsInHierarchyOrder) {
    ASSERT_EQ(engine->loadSceneNow("one"), "");
    // Everything of the scene is awoken at load; the first start waits for the first frame.
    EXPECT_EQ(count("a:start"), 0);
    frames(1);
    // A phase goes through the whole hierarchy, parents before children, before the next one
    // begins: a:start comes before keeper:update.
    expectOrder({{"keeper:awake", 0},
                 {"keeper-child:awake", 0},
                 {"a:awake", 0},
                 {"dup:awake", 0},
                 {"keeper:start", 0},
                 {"keeper-child:start", 0},
                 {"a:start", 0},
                 {"keeper:update", 0},
                 {"keeper-child:update", 0},
                 {"a:update", 0},
                 {"keeper-child:lateUpdate", 0},
                 {"a:lateUpdate", 0},
                 {"keeper-child:onGui", 0},
                 {"a:onGui", 0}});
    EXPECT_EQ(count("off:awake"), 0) << "an inactive object's components do not run";
}

TEST_F(Lifecycle, DuplicateThatRemovesItselfInAwakeGetsNoFurtherCallbacks) {
    ASSERT_EQ(engine->loadSceneNow("one"), "");
    frames(5);
    EXPECT_EQ(count("dup:duplicate"), 1);
    // Not even onDestroy is called on a component that was removed during its own awake.
    for (const char* e : {"dup:start", "dup:update", "dup:onDestroy"}) EXPECT_EQ(count(e), 0) << e;
    EXPECT_EQ(engine->findAll<ProbeSingleton>().size(), 1u);
}

TEST_F(Lifecycle, ComponentAddedMidFrameAwakesAtOnceAndStartsNextFrame) {
    ASSERT_EQ(engine->loadSceneNow("one"), "");
    // The spawner adds its component in frame 2 (atFrame), so only awake can have run by now.
    frames(2);
    ASSERT_EQ(count("added:awake"), 1);
    EXPECT_EQ(count("added:start"), 0);
    EXPECT_EQ(count("added:update"), 0) << "no step before start";
    EXPECT_EQ(count("added:lateUpdate"), 0);
    frames(1);
    expectOrder({{"added:awake", 0}, {"added:start", 0}, {"added:update", 0}, {"added:lateUpdate", 0}});
}

TEST_F(Lifecycle, SurvivorKeepsRunningAcrossTwoSceneLoads) {
    ASSERT_EQ(engine->loadSceneNow("one"), "");
    frames(20);
    EXPECT_EQ(engine->sceneName(), "two") << "the load happens at the end of the requesting frame";
    EXPECT_EQ(count("a:onDestroy"), 1);
    EXPECT_EQ(count("added:onDestroy"), 1);
    EXPECT_EQ(count("keeper:onDestroy"), 0);
    // The old scene is taken down before the new one awakes. Occurrence 1 of keeper:awake is scene
    // two's copy, as occurrence 0 came from the first load.
    expectOrder({{"a:onDestroy", 0}, {"keeper:awake", 1}, {"keeper:duplicate", 0}, {"b:awake", 0}});
    frames(1);
    EXPECT_EQ(count("b:start"), 1);
    frames(10);
    EXPECT_EQ(engine->sceneName(), "one");
    EXPECT_EQ(count("b:onDestroy"), 1);
    EXPECT_EQ(count("a:awake"), 2);
    // The survivor never restarted; each scene's copy of it removed itself.
    EXPECT_EQ(count("keeper:start"), 1);
    // One copy from scene two and one from the return to scene one.
    EXPECT_EQ(count("keeper:duplicate"), 2);
    EXPECT_EQ(count("keeper:onDestroy"), 0);
    ASSERT_NE(engine->find("Keeper"), nullptr);
    EXPECT_TRUE(engine->find("Keeper")->survivesSceneLoad());
}

TEST_F(Lifecycle, RoutineWaitsScaledSecondsFromTheFrameItStarted) {
    ASSERT_EQ(engine->loadSceneNow("one"), "");
    frames(2);  // the spawner starts its routine in frame 1, at 1/60 s
    // 2 + 13 = 15 frames put the clock at 15/60 s, one frame short of the end of the wait.
    frames(13);
    EXPECT_EQ(count("added:routine"), 0);
    frames(1);  // frame 16: 16/60 s = 1/60 + 0.25
    EXPECT_EQ(count("added:routine"), 1);
}

TEST_F(Lifecycle, RemovedReferencesReadAsNoneAfterTheFrame) {
    ASSERT_EQ(engine->loadSceneNow("one"), "");
    frames(1);
    Ref<SceneObject> a = engine->find("A");
    Ref<ProbeRecorder> rec = a->get<ProbeRecorder>();
    ASSERT_TRUE(a && rec);
    // Lookups miss the object from here on, but it is only gone for good, together with its
    // component, once the next frame has run.
    engine->destroy(*a);
    EXPECT_EQ(engine->find("A"), nullptr) << "removal hides the object from lookups at once";
    frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(rec);
    EXPECT_EQ(count("a:onDestroy"), 1);
}

TEST_F(Lifecycle, AppPauseAndResumeReachActiveComponents) {
    ASSERT_EQ(engine->loadSceneNow("one"), "");
    frames(1);
    HeadlessPlatform platform(100, 100);
    InputScript script;
    std::string err;
    ASSERT_TRUE(InputScript::parse("at 1 background\nat 2 foreground\n", script, err));
    platform.setScript(script);
    Engine withPlatform(EngineConfig{res.path(), data.path()}, &platform);
    registerProbeKinds(withPlatform.registry());
    // The fixture's own engine has already logged a:start; left in, it would count as occurrence 0
    // and come before a:pause.
    ProbeLog::entries().clear();
    ASSERT_EQ(withPlatform.loadSceneNow("one"), "");
    withPlatform.runFrame();
    withPlatform.runFrame();
    // App events are delivered ahead of the starts, so a component can be paused in frame 1 before
    // its start has run.
    expectOrder({{"a:pause", 0}, {"a:start", 0}, {"a:resume", 0}});
    EXPECT_EQ(count("off:pause"), 0);
}

// Scenes that hand over to each other every frame run for as long as the program does: the log stops
// at its bound with one note, while the trace keeps recording.
TEST_F(Lifecycle, ProbeLogStopsAtItsBoundWithOneTruncationNote) {
    res.write("scenes/ping.json", R"({"objects": [{"name": "P", "components": [
        {"kind": "ProbeRecorder", "label": "ping"},
        {"kind": "ProbeSceneSwitcher", "nextScene": "pong", "afterFrames": 1}]}]})");
    res.write("scenes/pong.json", R"({"objects": [{"name": "Q", "components": [
        {"kind": "ProbeRecorder", "label": "pong"},
        {"kind": "ProbeSceneSwitcher", "nextScene": "ping", "afterFrames": 1}]}]})");
    ASSERT_EQ(engine->loadSceneNow("ping"), "");
    frames(10);
    const size_t perTenFrames = log().size();
    ASSERT_GT(perTenFrames, 40u);  // the scenes really do switch every frame
    // Twice the frames needed to fill the log, with + 1 to make up for the integer division. With
    // a bound of 1000 and 50 entries per ten frames this would be (20 + 1) * 20 = 420 frames,
    // where about 200 fill it.
    frames(static_cast<int>(ProbeLog::kMaxEntries / perTenFrames + 1) * 20);
    ASSERT_EQ(log().size(), ProbeLog::kMaxEntries + 1);
    EXPECT_EQ(log().back(), ProbeLog::kTruncated);
    EXPECT_EQ(count(ProbeLog::kTruncated), 1);
    EXPECT_EQ(log().front(), "ping:awake");  // the beginning is what is kept
    // The scene changes at the end of every frame: pong after frame 1, ping after frame 2. The
    // match shows that the switching went on after the log was full.
    EXPECT_EQ(engine->sceneName(), engine->frame() % 2 == 0 ? "ping" : "pong");
}

}  // namespace
}  // namespace tamago::test
