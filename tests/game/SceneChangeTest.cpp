// Scene changes: the fade stepped frame by frame, the registered buttons switched off, the manager
// object surviving the load and every manager's copy in the next scene stepping aside.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsManagerKinds.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/ProgressKinds.h"
#include "game/shell/GameManager.h"
#include "game/shell/ManagerObjectScript.h"
#include "game/shell/SceneChangeManager.h"
#include "game/shell/ShellKinds.h"
#include "game/title/TitleButtons.h"
#include "game/title/TitleKinds.h"
#include "lib/core/QabLib_Audio.h"
#include "tests/common/TempDir.h"
#include "tests/game/GameTestSupport.h"

namespace tamago {
namespace {

// The time one frame is expected to advance. The frame counts below follow from it: 0.5 s is 30
// frames.
constexpr float kStep = 1.0f / 60.0f;

// An engine over two tiny scenes that each carry the manager object prefab, as the game's do.
class SceneChangeTest : public ::testing::Test {
  protected:
    // Builds a small game on disk, then an engine over it. The files must be written and the
    // component kinds registered before the first scene loads, because the scene's prefab names
    // those kinds.
    void SetUp() override {
        // These classes keep state in statics, which outlive an engine, so it is reset before each
        // test to keep one test's fade or managers out of the next.
        SceneChangeManager::BeginNewRun();
        title_btn_start1::BeginNewRun();
        GameDataManager::BeginNewRun();
        testing::writeSettings(dir.path());
        dir.write("prefabs/ManagerObject.json", R"({"name": "ManagerObject", "components": [
            {"kind": "ManagerObjectScript"}, {"kind": "GameManager"}, {"kind": "GameDataManager"},
            {"kind": "QabLib_Audio"}, {"kind": "SoundManager"}, {"kind": "SceneChangeManager", "enabled": false}],
            "children": [{"name": "PromoManager", "components": [{"kind": "AdsManager"}]}]})");
        // "Scene/three" has a file in a subfolder, while "Scene/two" has none. The test of names
        // with folders depends on that difference.
        for (const char* name : {"one", "two", "Scene/three"})
            dir.write(std::string("scenes/") + name + ".json",
                      R"({"objects": [{"prefab": "ManagerObject"}, {"name": "Marker"}]})");
        dir.write("scenes/four.json", R"({"objects": [{"prefab": "ManagerObject"}]})");
        EngineConfig config{dir.path(), dir.path() / "data"};
        engine = std::make_unique<Engine>(config, nullptr);
        registerQabAudioKinds(engine->registry());
        registerShellKinds(engine->registry());
        registerTitleKinds(engine->registry());
        registerProgressKinds(engine->registry());
        registerAdsManagerKinds(engine->registry());
        ASSERT_EQ(engine->loadSceneNow("one"), "");
        engine->runFrame();
        // A plain pointer kept across scene loads. It stays good because the first manager object
        // survives them and the later copies step aside.
        scm = SceneChangeManager::Instance();
        ASSERT_NE(scm, nullptr);
    }

    // Runs frames until the change is over (or `limit` frames), answering how many ran.
    int runUntilIdle(int limit = 200) {
        // A result equal to the limit can mean that the change never ended, so callers that need
        // certainty also check isFade().
        int n = 0;
        while (scm->isFade() && n < limit) {
            engine->runFrame();
            ++n;
        }
        return n;
    }

    // Members are destroyed in reverse order, so the engine goes before the folder it reads from.
    test::TempDir dir;
    std::unique_ptr<Engine> engine;
    SceneChangeManager* scm = nullptr;
};

TEST_F(SceneChangeTest, DefaultFadeGrowsOverHalfASecondLoadsThenFadesBack) {
    EXPECT_FALSE(scm->enabled()) << "idle, the manager is switched off";
    // A negative time asks for the default fade of half a second.
    scm->changeScene("two", -1);
    EXPECT_TRUE(scm->isFade());
    EXPECT_TRUE(scm->enabled());
    EXPECT_FLOAT_EQ(SceneChangeManager::fadeTime, 0.5f);
    EXPECT_FLOAT_EQ(SceneChangeManager::FadeAlpha(), 0);
    // 0.5 s at 1/60 s: opacity k/30 in step k+1, the load requested in step 30.
    int loadFrame = 0;
    // Starts below zero so that the first step, whose opacity is 0, still counts as growth.
    float lastAlpha = -1;
    for (int k = 0; k < 40 && !loadFrame; ++k) {
        engine->runFrame();
        if (engine->sceneName() == "two")
            loadFrame = k + 1;
        else {
            EXPECT_GT(SceneChangeManager::FadeAlpha(), lastAlpha) << "step " << k + 1;
            // A step shows the time gathered before it: step 1 has k = 0 and opacity 0, step 16
            // has k = 15 and 15/60 / 0.5 = 0.5.
            EXPECT_NEAR(SceneChangeManager::FadeAlpha(), std::min(1.0f, k * kStep / 0.5f), 1e-4)
                << "step " << k + 1;
            lastAlpha = SceneChangeManager::FadeAlpha();
        }
    }
    EXPECT_EQ(loadFrame, 30) << "the scene loads in the frame in which 0.5 s is reached";
    EXPECT_EQ(SceneChangeManager::FadeState(), SceneChangeManager::kFadingIn);
    EXPECT_FLOAT_EQ(SceneChangeManager::FadeAlpha(), 1)
        << "the load's step makes the first fade-in step at 1";
    // With the 30 frames up to the load, the 29 left make 59 for the whole change, not 60, as the
    // loading frame counts for both halves.
    const int rest = runUntilIdle();
    EXPECT_EQ(rest, 29) << "the load's step was the first of the 30 fade-in steps";
    EXPECT_FALSE(scm->isFade());
    EXPECT_FALSE(scm->enabled()) << "switched off again when idle";
    EXPECT_FLOAT_EQ(SceneChangeManager::FadeAlpha(), 0);
}

TEST_F(SceneChangeTest, FadeTimeTable) {
    // Not-a-number is listed apart from -1 because it compares false with everything, so a plain
    // "less than zero" test would let it through. The frame counts are time * 60, as in 0.25 * 60
    // = 15, except that a zero time still needs the one frame that loads.
    const struct {
        float time;
        float expectedFade;
        int framesToLoad;
    } cases[] = {
        {-1, 0.5f, 30}, {std::numeric_limits<float>::quiet_NaN(), 0.5f, 30}, {0, 0, 1}, {0.25f, 0.25f, 15},
        {1, 1, 60},
    };
    // The target alternates so that it is never the current scene; otherwise the wait below would
    // end at once with 0 frames.
    const char* scenes[] = {"two", "one"};
    int i = 0;
    for (const auto& c : cases) {
        const char* next = scenes[i++ % 2];
        scm->changeScene(next, c.time);
        EXPECT_FLOAT_EQ(SceneChangeManager::fadeTime, c.expectedFade) << "time " << c.time;
        int frames = 0;
        while (engine->sceneName() != next && frames < 200) {
            engine->runFrame();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToLoad) << "time " << c.time;
        if (c.time == 0) {
            EXPECT_FALSE(scm->isFade()) << "a zero-time change ends in the step that loads";
            EXPECT_FLOAT_EQ(SceneChangeManager::FadeAlpha(), 0) << "and never shows the cover";
        }
        // Lets the fade-in finish, so the next case starts from an idle manager.
        runUntilIdle();
        EXPECT_FALSE(scm->isFade());
    }
}

TEST_F(SceneChangeTest, SecondChangeDuringAChangeRestartsWithTheNewSceneAndColour) {
    scm->changeScene("two", -1);
    // After 20 frames the opacity is 19/30, about 0.63: well into the fade but 10 frames short of
    // the load.
    for (int k = 0; k < 20; ++k) engine->runFrame();
    EXPECT_GT(SceneChangeManager::FadeAlpha(), 0.5f);
    scm->changeScene("four", 0.2f, Color{1, 1, 1, 1});
    EXPECT_EQ(SceneChangeManager::FadeState(), SceneChangeManager::kFadingOut);
    // The cover drops straight back to 0 instead of going on from 0.63.
    EXPECT_FLOAT_EQ(SceneChangeManager::FadeAlpha(), 0);
    EXPECT_EQ(SceneChangeManager::fadeColor, (Color{1, 1, 1, 1}));
    runUntilIdle();
    EXPECT_EQ(engine->sceneName(), "four");
}

TEST_F(SceneChangeTest, ChangeStandsStillWhileTheTimeScaleIsZero) {
    engine->time().setTimeScale(0);
    scm->changeScene("two", -1);
    // 300 frames would be 5 s at normal speed, ten times the default fade, so a change that
    // ignored the time scale would be long finished.
    for (int k = 0; k < 300; ++k) engine->runFrame();
    EXPECT_EQ(engine->sceneName(), "one");
    EXPECT_EQ(SceneChangeManager::FadeState(), SceneChangeManager::kFadingOut);
    EXPECT_FLOAT_EQ(SceneChangeManager::FadeAlpha(), 0);
    // The waiting change is kept, not dropped: once time runs again it goes through without a
    // second request.
    engine->time().setTimeScale(1);
    runUntilIdle();
    EXPECT_EQ(engine->sceneName(), "two");
}

TEST_F(SceneChangeTest, SceneNameWithAFolderLoadsItsOwnFileOrTheSceneOfItsLastPart) {
    scm->changeScene("Scene/three", 0);
    engine->runFrame();
    EXPECT_EQ(engine->sceneName(), "Scene/three");
    // No file exists under this full name, so the last part, "two", is loaded and becomes the
    // scene's name. A zero time makes one frame enough.
    scm->changeScene("Scene/two", 0);
    engine->runFrame();
    EXPECT_EQ(engine->sceneName(), "two");
}

TEST_F(SceneChangeTest, StartingAChangeSwitchesOffTheRegisteredButtonsOnce) {
    SceneObject& start = engine->createObject("Start");
    auto& startButton = start.add<title_btn_start1>();
    auto& button = start.add<Button>();
    SceneObject& other = engine->createObject("Other");
    auto& otherButton = other.add<Button>();
    SceneObject& plain = engine->createObject("Plain");  // neither component: skipped
    engine->runFrame();                                  // title_btn_start1 registers at its set-up
    GameManager::Instance()->AddUiObjectList(other);
    GameManager::Instance()->AddUiObjectList(plain);
    // The three are Start, which registered itself, and the two added by hand.
    ASSERT_EQ(GameManager::Instance()->GetGameUiObjectList().size(), 3u);
    SceneChangeButtonScript& sceneButton = other.add<SceneChangeButtonScript>();
    sceneButton.nextSecneName = "two";
    sceneButton.OnClickButton();
    EXPECT_TRUE(scm->isFade());
    EXPECT_FALSE(startButton.enabled());
    EXPECT_FALSE(button.enabled());
    EXPECT_FALSE(otherButton.enabled());
    // The list is emptied once its buttons are off, so a later change does not act on the same
    // objects again.
    EXPECT_TRUE(GameManager::Instance()->GetGameUiObjectList().empty());
    // A second press during the change starts nothing new.
    for (int k = 0; k < 10; ++k) engine->runFrame();
    // Ten frames in, the opacity is about 0.3. A press that restarted the fade would put it back
    // to 0, which makes the comparison below meaningful.
    const float alpha = SceneChangeManager::FadeAlpha();
    sceneButton.OnClickButton();
    startButton.OnClickButtonStart();
    EXPECT_FLOAT_EQ(SceneChangeManager::FadeAlpha(), alpha);
    EXPECT_EQ(SceneChangeManager::SceneName(), "two");
}

TEST_F(SceneChangeTest, ManagerObjectSurvivesAndEveryCopyStepsAsideAcrossLoads) {
    GameManager* gm = GameManager::Instance();
    QabLib_GSystem* gSys = gm->gSys.get();
    ASSERT_NE(gSys, nullptr);
    SceneObject* manager = &ManagerObjectScript::Instance()->object();
    // Addresses are compared, so an equal but newly made manager would fail. The order must match
    // the array `now` below, as the two are checked index by index.
    const void* serving[] = {
        ManagerObjectScript::Instance(), gm,  GameDataManager::Instance(), QabLib_Audio::Instance(),
        SoundManager::Instance(),        scm, AdsManager::Instance()};
    // The list goes back to "one" on purpose: loading a scene again brings a fresh copy of the
    // manager object, which must step aside like the others.
    for (const char* next : {"two", "one", "four"}) {
        scm->changeScene(next, -1);
        runUntilIdle();
        ASSERT_EQ(engine->sceneName(), next);
        EXPECT_EQ(&ManagerObjectScript::Instance()->object(), manager) << next;
        const void* now[] = {ManagerObjectScript::Instance(), GameManager::Instance(),
                             GameDataManager::Instance(),     QabLib_Audio::Instance(),
                             SoundManager::Instance(),        SceneChangeManager::Instance(),
                             AdsManager::Instance()};
        for (size_t i = 0; i < std::size(now); ++i) EXPECT_EQ(now[i], serving[i]) << next << " manager " << i;
        EXPECT_EQ(GameManager::Instance()->gSys.get(), gSys) << "the first system object stays";
        // Each scene's own copy is there, emptied of its managers.
        EXPECT_EQ(engine->findAll<GameManager>(true).size(), 1u) << next;
        // One is the survivor; a scene copy that kept its manager would make it two.
        EXPECT_EQ(engine->findAll<SceneChangeManager>(true).size(), 1u) << next;
        EXPECT_EQ(engine->findAll<AdsManager>(true).size(), 1u) << next;
    }
}

}  // namespace
}  // namespace tamago
