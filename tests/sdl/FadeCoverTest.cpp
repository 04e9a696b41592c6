// The scene change's cover as drawn: a colour over the whole screen at the fade's opacity, on top of
// what the game draws.
#include <gtest/gtest.h>

#include "game/shell/SceneChangeManager.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

TEST(FadeCover, CoversTheWholeScreenAtTheFadesOpacity) {
    SceneChangeManager::BeginNewRun();
    WorldRig rig(64, 96);
    std::filesystem::create_directories(rig.dir() / "scenes");
    std::ofstream(rig.dir() / "scenes/next.json") << R"({"objects": []})";
    rig.engine().keepAcrossScenes(rig.addCamera(0.48f, {1, 1, 1, 1}).object());
    SceneObject& manager = rig.engine().createObject("ManagerObject");
    rig.engine().keepAcrossScenes(manager);
    auto& scm = manager.add<SceneChangeManager>();
    scm.setEnabled(false);
    Image idle = rig.frame();
    EXPECT_TRUE(near(pixel(idle, 32, 48), {255, 255, 255}));
    scm.changeScene("next", -1, Color{0, 0, 0, 1});
    Image half;
    for (int i = 0; i < 16; ++i) half = rig.frame();  // the 16th step draws opacity 15/30
    for (auto [x, y] : {std::pair{0, 0}, {63, 95}, {32, 48}})
        EXPECT_TRUE(near(pixel(half, x, y), {128, 128, 128}, 4)) << x << "," << y;
    Image opaque;
    for (int i = 0; i < 14; ++i) opaque = rig.frame();
    EXPECT_TRUE(near(pixel(opaque, 32, 48), {0, 0, 0}, 2)) << "the 30th step loads and draws the cover at 1";
    for (int i = 0; i < 40; ++i) rig.frame();
    EXPECT_FALSE(scm.isFade());
    EXPECT_TRUE(near(pixel(rig.frame(), 32, 48), {255, 255, 255}));
    SceneChangeManager::BeginNewRun();
}

}  // namespace
}  // namespace tamago::test
