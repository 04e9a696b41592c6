// The engine_demo scene loads from the built resources and shows its capture as a thumbnail.
#include <gtest/gtest.h>

#include "app/Kinds.h"
#include "samples/engine/DemoSpinner.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

TEST(DemoScene, SpinsTheFlowerAndShowsTheCapturedFrame) {
    WorldRig rig(320, 568, TAMAGO_RESOURCES_DIR);
    registerAllKinds(rig.engine().registry());
    ASSERT_EQ(rig.engine().loadSceneNow("engine_demo"), "");
    SceneObject* spinner = rig.engine().find("World/Spinner");
    SceneObject* thumb = rig.engine().find("World/CaptureFrame/Thumbnail");
    ASSERT_TRUE(spinner && thumb);
    EXPECT_FALSE(thumb->get<SpriteRenderer>()->sprite);
    for (int i = 0; i < 30; ++i) rig.engine().runFrame();
    EXPECT_NEAR(spinner->rotation(), 40.0f * 30 / 60, 0.5f);
    auto sprite = thumb->get<SpriteRenderer>()->sprite;
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width(), 320);
    EXPECT_EQ(sprite->height(), 568);
    // The camera's wall colour fills the corners of the frame.
    EXPECT_EQ(pixel(rig.device().readPixels(), 2, 2), (Rgb{251, 227, 196}));
}

}  // namespace
}  // namespace tamago::test
