// The two backends and the systems every run installs.
#include "platform/sdl/SdlBackend.h"

#include <cstdio>
#include <set>

#include "engine/Engine.h"
#include "engine/world/DrawList.h"
#include "engine/world/Screenshots.h"
#include "engine/world/World.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/SdlWindowPlatform.h"

namespace tamago {

namespace {

class BackendBase : public Backend {
  public:
    void install(Engine& engine, const ScreenshotPlan& shots) override {
        engine.addDrawPass(&world_);
        if (!shots.outDir.empty() && (shots.every > 0 || !shots.at.empty())) {
            screenshots_ = std::make_unique<ScreenshotWriter>(
                shots.outDir, shots.every, std::set<uint64_t>(shots.at.begin(), shots.at.end()));
            engine.addSystem(screenshots_.get());
        }
    }

    int screenshotFailures() const override { return screenshots_ ? screenshots_->failures() : 0; }

  private:
    WorldPass world_;
    std::unique_ptr<ScreenshotWriter> screenshots_;
};

class HeadlessBackend final : public BackendBase {
  public:
    Platform& platform() override { return *platform_; }
    void install(Engine& engine, const ScreenshotPlan& shots) override {
        if (!shots.outDir.empty() && !shots.drawListAt.empty()) {
            // Before the first texture is made, so that every picture's pixels are at hand.
            drawList_ = std::make_unique<DrawListWriter>(
                offscreen->device(), shots.outDir,
                std::set<uint64_t>(shots.drawListAt.begin(), shots.drawListAt.end()));
            platform_->setRenderer(drawList_.get());
            engine.addSystem(drawList_.get());
        }
        BackendBase::install(engine, shots);
    }
    int screenshotFailures() const override {
        int failures = BackendBase::screenshotFailures();
        if (drawList_) {
            failures += drawList_->failures();
            if (!drawList_->written() && drawList_->failures() == 0) {
                std::fprintf(stderr, "tamago: the run ended before the last frame of the draw list\n");
                ++failures;
            }
        }
        return failures;
    }
    std::unique_ptr<OffscreenRenderer> offscreen;
    SdlImageCodec codec;
    std::unique_ptr<HeadlessPlatform> platform_;

  private:
    std::unique_ptr<DrawListWriter> drawList_;
};

class WindowBackend final : public BackendBase {
  public:
    Platform& platform() override { return *platform_; }
    std::unique_ptr<SdlWindowPlatform> platform_;
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(std::unique_ptr<HeadlessPlatform> platform,
                                               std::string& error) {
    auto b = std::make_unique<HeadlessBackend>();
    b->offscreen = OffscreenRenderer::create(platform->screenWidth(), platform->screenHeight());
    if (!b->offscreen) {
        error = "cannot make an off-screen picture of " + std::to_string(platform->screenWidth()) + "x" +
                std::to_string(platform->screenHeight()) + " pixels.";
        return nullptr;
    }
    platform->setRenderer(&b->offscreen->device());
    platform->setImageCodec(&b->codec);
    b->platform_ = std::move(platform);
    return b;
}

std::unique_ptr<Backend> createWindowBackend(int width, int height, std::string& error) {
    auto p = SdlWindowPlatform::create(width, height, error);
    if (!p) return nullptr;
    auto b = std::make_unique<WindowBackend>();
    b->platform_ = std::move(p);
    return b;
}

}  // namespace tamago
