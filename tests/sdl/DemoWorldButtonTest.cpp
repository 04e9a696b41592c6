// A world sprite with a collider takes clicks from scene data: the demo's egg button reverses the spinner.
#include <gtest/gtest.h>

#include "app/Kinds.h"
#include "engine/InputScript.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "engine/world/Camera.h"
#include "engine/world/World.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "samples/engine/DemoSpinner.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Finds the button's place on the screen through the camera, taps there by script and reads the
// effect from the spinner's speed.
TEST(DemoWorldButton, ClickOnTheSpriteCallsItsOperation) {
    constexpr int kW = 540, kH = 960;
    TempDir data;
    auto offscreen = OffscreenRenderer::create(kW, kH);
    SdlImageCodec codec;
    HeadlessPlatform platform(kW, kH);
    platform.setRenderer(&offscreen->device());
    platform.setImageCodec(&codec);
    Engine engine(EngineConfig{TAMAGO_RESOURCES_DIR, data.path()}, &platform);
    WorldPass world;
    engine.addDrawPass(&world);
    registerAllKinds(engine.registry());
    const UiHandle ui = installUi(engine);
    const GuiHandle gui = installGui(engine);
    ASSERT_EQ(engine.loadSceneNow("engine_demo"), "");

    SceneObject* button = engine.find("World/SpriteButton");
    auto* spinner = engine.find("World/Spinner")->get<DemoSpinner>();
    ASSERT_TRUE(button && spinner);
    // Read from the loaded scene rather than written as a number, so the test holds when the
    // scene's speed is changed.
    const float before = spinner->degreesPerSecond;
    engine.runFrame();
    Camera* camera = Camera::main(engine);
    ASSERT_NE(camera, nullptr);
    const Vec3 w = button->worldPosition();
    const Vec2 at = camera->worldToScreen({w.x, w.y});  // pixels from the bottom-left
    InputScript script;
    std::string err;
    // The camera counts y from the bottom and the script from the top, so y is flipped: 300 from
    // the bottom becomes 960 - 300 = 660.
    ASSERT_TRUE(InputScript::parse("at 2 tap " + std::to_string(at.x) + " " + std::to_string(kH - at.y) +
                                       "\n" + "at 6 tap 5 5\n",  // a miss changes nothing
                                   script, err))
        << err;
    platform.setScript(script);
    // Eight frames carry the script past both its steps, 2 and 6.
    for (int i = 0; i < 8; ++i) engine.runFrame();
    // Holds after exactly one reversal; if the second tap also hit the button, the speed would be
    // back at its first value.
    EXPECT_FLOAT_EQ(spinner->degreesPerSecond, -before);
}

}  // namespace
}  // namespace tamago::test
