// The scene dump: paths and active flags, screen rectangles of world sprites and UI elements in
// window pixels from the top-left, and the fields of the components worth checking.
#include <gtest/gtest.h>

#include "app/SceneDump.h"
#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/World.h"

namespace tamago {
namespace {

// Looks for an exact path and gives null if there is none. The pointer leads into `dump`, so the
// dump must outlive it and stay unchanged; a temporary must not be passed if the result is kept.
const nlohmann::json* find(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

TEST(SceneDump, ObjectsRectanglesAndFields) {
    Engine engine(EngineConfig{}, nullptr);  // a 640 × 1136 screen
    registerWorldKinds(engine.registry());
    registerUiKinds(engine.registry());
    SceneObject& cam = engine.createObject("Camera");
    cam.setLocalPosition({0, 0, -10});
    // The orthographic size is half the height of the view: 2 * 5.68 = 11.36 units over 1136
    // pixels.
    cam.add<Camera>().orthographicSize = 5.68f;  // 100 pixels per unit
    SceneObject& world = engine.createObject("World");
    SceneObject& egg = engine.createObject("Egg", &world);
    egg.setLocalPosition({1, 0, 0});
    auto sprite = std::make_shared<Sprite>();
    sprite->region = {0, 0, 100, 50};
    sprite->name = "art/egg.png";
    auto& r = egg.add<SpriteRenderer>();
    r.sprite = sprite;
    r.color = {1, 0, 0, 1};
    SceneObject& hidden = engine.createObject("Hidden", &world);
    hidden.setActive(false);

    SceneObject& canvas = engine.createObject("Canvas");
    // The reference is the same size as the screen, so one canvas unit is one pixel and the
    // label's numbers can be compared directly.
    canvas.add<Canvas>().referenceResolution = {640, 1136};
    SceneObject& label = engine.createObject("Label", &canvas);
    // Anchors and pivot sit in the top-left corner, with y pointing up, so (10, -20) puts the
    // label 10 pixels right of that corner and 20 below it.
    label.rect().anchorMin = label.rect().anchorMax = {0, 1};
    label.rect().pivot = {0, 1};
    label.rect().anchoredPosition = {10, -20};
    label.rect().sizeDelta = {200, 40};
    label.add<UIText>().text = "はい";
    SceneObject& slider = engine.createObject("Slider", &canvas);
    slider.add<Slider>().value = 0.25f;
    engine.runFrame();

    const auto dump = dumpScene(engine);
    EXPECT_EQ(dump["screen"], nlohmann::json::array({640, 1136}));
    const auto* e = find(dump, "World/Egg");
    ASSERT_NE(e, nullptr);
    // One unit right of the middle is 320 + 100 = 420, at height 568. The rectangle starts half
    // the sprite's size before that: 420 - 50 = 370 and 568 - 25 = 543.
    EXPECT_EQ((*e)["rect"], nlohmann::json::array({370, 543, 100, 50}));
    EXPECT_EQ((*e)["components"][0]["kind"], "SpriteRenderer");
    EXPECT_EQ((*e)["components"][0]["sprite"], "art/egg.png");
    // Written as red, green, blue, alpha with two hex digits each, so 1 becomes ff.
    EXPECT_EQ((*e)["components"][0]["color"], "#ff0000ff");
    const auto* h = find(dump, "World/Hidden");
    // An inactive object is still listed. Its parent is active, so both flags are false because of
    // its own setting.
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE((*h)["activeSelf"].get<bool>());
    EXPECT_FALSE((*h)["activeInHierarchy"].get<bool>());
    const auto* l = find(dump, "Canvas/Label");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ((*l)["rect"], nlohmann::json::array({10, 20, 200, 40})) << "top-left origin, window pixels";
    EXPECT_EQ((*l)["components"][0]["text"], "はい");
    EXPECT_TRUE((*l)["components"][0]["enabled"].get<bool>());
    EXPECT_FLOAT_EQ((*find(dump, "Canvas/Slider"))["components"][0]["value"].get<float>(), 0.25f);
}

}  // namespace
}  // namespace tamago
