// The title's small components and controller steps that the end-to-end runs do not reach: the canvas
// switcher's clamp, the banner counter, the per-language chooser and the sprite button's triggers.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/world/SpriteRenderer.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/SceneChangeManager.h"
#include "game/shell/ShellKinds.h"
#include "game/title/GameTitleControllerScript.h"
#include "game/title/TitleButtons.h"
#include "game/title/TitleKinds.h"
#include "tests/common/TempDir.h"

namespace tamago {
namespace {

// Tries the title's small components on bare objects instead of the real scene. Most tests build
// an engine, add components by hand, run a frame so that they start, then call their handlers
// directly and read the effect. onController supplies a controller with one state and no
// transitions, so the number and triggers a component sets stay there to be read. The chosen
// language and the scene change outlive an engine, so the tests that touch them set them back at
// the end.
std::shared_ptr<AnimatorController> onController(Engine& engine) {
    std::string error;
    auto c = parseAnimatorController(engine, Json::parse(R"({
        "parameters": [{"name": "On", "type": "int"}, {"name": "Pressed", "type": "trigger"},
                       {"name": "Disabled", "type": "trigger"}],
        "states": [{"name": "Idle", "clip": "c"}], "clips": {"c": {"length": 1, "loop": true, "tracks": []}}})"),
                                     "test.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

TEST(CanvasOnOffScript, OnIsClampedToZeroToFive) {
    Engine engine(EngineConfig{}, nullptr);
    SceneObject& o = engine.createObject("Canvas");
    auto& anim = o.add<Animator>();
    anim.controller = onController(engine);
    auto& sw = o.add<CanvasOnOffScript>();
    // Lets the components start before the first OnButton call.
    engine.runFrame();
    // 7 is cut to 5, -2 is raised to 0, and 3 lies within the range and passes unchanged.
    for (auto [given, stored] : {std::pair{7, 5}, {-2, 0}, {3, 3}}) {
        sw.OnButton(given);
        EXPECT_EQ(anim.getInteger("On"), stored) << given;
    }
}

TEST(GameTitleController, BannerCounterStopsAtTen) {
    Engine engine(EngineConfig{}, nullptr);
    auto& title = engine.createObject("GameTitleController").add<GameTitleControllerScript>();
    std::vector<int> counts;
    // Ten frames reach the limit, and four more show that the count stays there.
    for (int i = 0; i < 14; ++i) {
        engine.runFrame();
        counts.push_back(title.BannerShowCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10}));
}

TEST(SpriteButtonScript, PressAndReleasePlayTheirTriggersAndAClickCallsTheList) {
    Engine engine(EngineConfig{}, nullptr);
    registerShellKinds(engine.registry());  // before the components are added, so they carry their kinds
    registerTitleKinds(engine.registry());
    SceneObject& o = engine.createObject("Egg");
    auto& anim = o.add<Animator>();
    anim.controller = onController(engine);
    auto& button = o.add<SpriteButtonScript>();
    SceneObject& target = engine.createObject("Target");
    auto& sw = target.add<CanvasOnOffScript>();
    auto& targetAnim = target.add<Animator>();
    // The target has an Animator of its own, so a change of "On" there can only come through the
    // click list.
    targetAnim.controller = onController(engine);
    OpCall call;
    call.target = Ref<SceneObject>(&target);
    // Relies on the kinds registered above, because the next line goes through the result.
    call.kind = engine.registry().find("CanvasOnOffScript");
    call.op = call.kind->op("OnButton");
    // Within the 0 to 5 that the switcher allows, so it arrives unchanged.
    call.arg = 4;
    button.m_OnClick = {call};
    engine.runFrame();
    (void)sw;
    button.onPointerDown({});
    EXPECT_TRUE(anim.isTriggerSet("Pressed"));
    button.onPointerUp({});
    EXPECT_TRUE(anim.isTriggerSet("Disabled"));
    EXPECT_EQ(targetAnim.getInteger("On"), 0) << "press and release alone call nothing";
    button.onPointerClick({});
    EXPECT_EQ(targetAnim.getInteger("On"), 4);
}

TEST(LangAutoChangeScript, PicksTheEntryOfTheLanguageAndLeavesShortListsAlone) {
    // Language 0 has an entry in both lists, while language 1 has a sprite but no text.
    for (int lang : {0, 1}) {
        Engine engine(EngineConfig{}, nullptr);
        GameDataManager::selectLanguage = lang;
        auto ja = std::make_shared<Sprite>(), tc = std::make_shared<Sprite>();
        SceneObject& o = engine.createObject("Label");
        // Kept off until the lists are filled, so the chooser cannot awaken with empty ones.
        o.setActive(false);
        auto& image = o.add<UIImage>();
        auto& text = o.add<UIText>();
        auto& chooser = o.add<LangAutoChangeScript>();
        chooser.sprite = {ja, tc};
        chooser.text = {"はい"};
        SceneObject& w = engine.createObject("World");
        auto& renderer = w.add<SpriteRenderer>();
        // This object is active from the start, so its list is filled after the add but before the
        // first frame. It has a world renderer in place of a UI image, which the chooser must
        // serve as well.
        w.add<LangAutoChangeScript>().sprite = {ja, tc};
        o.setActive(true);
        // Set after the activation, so "はい" can replace it only if the choice is made in the frame
        // that follows.
        text.text = "scene";
        ::testing::internal::CaptureStderr();
        engine.runFrame();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(image.sprite, lang == 0 ? ja : tc) << lang;
        EXPECT_EQ(renderer.sprite, lang == 0 ? ja : tc) << lang;
        EXPECT_EQ(text.text, lang == 0 ? "はい" : "scene") << "no text for language 1: kept";
        // The missing text is reported on the error stream for language 1, and nothing of the kind
        // for language 0.
        EXPECT_EQ(log.find("has no text") != std::string::npos, lang == 1) << log;
    }
    GameDataManager::selectLanguage = 0;
}

TEST(TitlePrivacyButton, OpensTheAddressOfTheBuildSettingsUnlessAChangeIsFading) {
    test::TempDir dir;
    dir.write("settings/build.json", R"({"privacyPolicyUrl": "https://example.org/privacy"})");
    dir.write("scenes/next.json", R"({"objects": []})");
    // Called at both ends of the test, because the change begun below is never run to its end.
    SceneChangeManager::BeginNewRun();
    HeadlessPlatform platform(640, 1136);
    Engine engine(EngineConfig{dir.path(), dir.path() / "data"}, &platform);
    auto& scm = engine.createObject("ManagerObject").add<SceneChangeManager>();
    auto& privacy = engine.createObject("ButtonPrivacy").add<title_btn_privacy>();
    engine.runFrame();
    privacy.OnClickButtonPrivacy();
    EXPECT_EQ(platform.openedUrls(), std::vector<std::string>{"https://example.org/privacy"});
    // No frame runs after this, so the change is still under way at the second click.
    scm.changeScene("next", -1);
    privacy.OnClickButtonPrivacy();
    EXPECT_EQ(platform.openedUrls().size(), 1u) << "ignored during a scene change";
    SceneChangeManager::BeginNewRun();
}

}  // namespace
}  // namespace tamago
