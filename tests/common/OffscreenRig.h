// The part every headless drawing rig shares: a temporary folder, a real off-screen SDL renderer and
// a headless platform (or a subclass of it) that draws into it and decodes pictures with the real codec.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/HeadlessPlatform.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "tests/common/TempDir.h"

namespace tamago::test {

template <class Platform = HeadlessPlatform>
class OffscreenRig {
  public:
    OffscreenRig(int w, int h) : offscreen_(OffscreenRenderer::create(w, h)), platform_(w, h) {
        platform_.setRenderer(&offscreen_->device());
        platform_.setImageCodec(&codec_);
    }

    RenderDevice& device() { return offscreen_->device(); }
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
