// The running demo uploads no textures frame after frame: sprites and rendered strings are made once.
#include <gtest/gtest.h>

#include "app/Kinds.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/fx/Fx.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "platform/sdl/SdlFont.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Passes drawing on to a real device and counts the textures asked for.
class CountingDevice : public RenderDevice {
  public:
    // Only a reference is kept, so the wrapped device must outlive this one.
    explicit CountingDevice(RenderDevice& inner) : inner_(inner) {}
    std::shared_ptr<Texture> createTexture(const Image& image) override {
        // Counts the request before passing it on, so a creation that fails in the inner device
        // counts too.
        ++created;
        return inner_.createTexture(image);
    }
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }
    void clear(Color c) override { inner_.clear(c); }
    void drawTriangles(const Texture* t, std::span<const Vertex> v, std::span<const int> i,
                       BlendMode b) override {
        inner_.drawTriangles(t, v, i, b);
    }
    void setClip(std::optional<RectI> clip) override { inner_.setClip(clip); }
    Image readPixels() override { return inner_.readPixels(); }
    void present() override { inner_.present(); }
    int created = 0;

  private:
    RenderDevice& inner_;
};

// The first 60 frames let the demo make what it needs, and the count taken then must still stand
// after 60 more. A single texture made again in the second stretch breaks the equality.
TEST(DemoUploads, SteadyFramesUploadNothing) {
    auto offscreen = OffscreenRenderer::create(540, 960);
    ASSERT_TRUE(offscreen);
    // Declared before the platform and the engine, which reach it through a pointer, so it is
    // destroyed after them.
    CountingDevice device(offscreen->device());
    SdlImageCodec codec;
    HeadlessPlatform platform(540, 960);
    platform.setRenderer(&device);
    platform.setImageCodec(&codec);
    TempDir dir;
    Engine engine(EngineConfig{TAMAGO_RESOURCES_DIR, dir.path() / "data"}, &platform);
    registerAllKinds(engine.registry());
    WorldPass world;
    engine.addDrawPass(&world);
    // The results of the install calls are held in named locals to the end of the test, so none is
    // destroyed before the frames run.
    const UiHandle ui = installUi(engine, createSdlFontService());
    const GuiHandle gui = installGui(engine);
    const auto audio = installAudio(engine, nullptr);
    const auto anim = installAnimation(engine);
    const auto fx = installFx(engine);
    ASSERT_EQ(engine.loadSceneNow("engine_demo"), "");
    for (int i = 0; i < 60; ++i) engine.runFrame();
    const int before = device.created;
    // Without this check the test would also pass if nothing had ever asked this device for a
    // texture, since 0 equals 0.
    EXPECT_GT(before, 0);
    for (int i = 0; i < 60; ++i) engine.runFrame();
    EXPECT_EQ(device.created, before);
}

}  // namespace
}  // namespace tamago::test
