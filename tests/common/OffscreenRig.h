// The part every headless drawing rig shares: a temporary folder, a real off-screen SDL renderer and
// a headless platform (or a subclass of it) that draws into it and decodes pictures with the real codec.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/world/Camera.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "tests/common/TempDir.h"

namespace tamago::test {

// A camera object looking at `at`, showing `size` world units above and below it over `background`.
inline Camera& addCamera(Engine& engine, float size, Color background, Vec2 at = {}) {
    SceneObject& o = engine.createObject("Camera");
    o.setLocalPosition({at.x, at.y, -10});
    Camera& c = o.add<Camera>();
    c.orthographicSize = size;
    c.backgroundColor = background;
    return c;
}

template <class Platform = HeadlessPlatform>
class OffscreenRig {
  public:
    OffscreenRig(int w, int h) : offscreen_(OffscreenRenderer::create(w, h)), platform_(w, h) {
        platform_.setRenderer(&offscreen_->device());
        platform_.setImageCodec(&codec_);
    }

    RenderDevice& device() { return offscreen_->device(); }
    SdlRenderDevice& sdlDevice() { return offscreen_->sdlDevice(); }
    Platform& platform() { return platform_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

  protected:
    // Declared before a subclass's engine, so the engine goes first and never outlives its platform.
    TempDir dir_;
    std::unique_ptr<OffscreenRenderer> offscreen_;
    SdlImageCodec codec_;
    Platform platform_;
};

}  // namespace tamago::test
