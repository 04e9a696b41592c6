// A headless engine drawing into a real off-screen SDL renderer (picture helpers: tests/common/Pixels.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/World.h"
#include "tests/common/OffscreenRig.h"
#include "tests/common/Pixels.h"

namespace tamago::test {

// An engine of `w` × `h` pixels with the world pass installed and, optionally, a camera.
class WorldRig : public OffscreenRig<> {
  public:
    // The base is built first, so the folder and platform exist when the engine is made. Without
    // `resources` the temporary folder serves as the resource root; the data folder is inside it
    // either way.
    WorldRig(int w, int h, std::filesystem::path resources = {}) : OffscreenRig(w, h) {
        engine_ = std::make_unique<Engine>(
            EngineConfig{resources.empty() ? dir_.path() : resources, dir_.path() / "data"}, &platform_);
        engine_->addDrawPass(&pass_);
    }

    Engine& engine() { return *engine_; }

    Camera& addCamera(float size, Color background, Vec2 at = {}) {
        return test::addCamera(*engine_, size, background, at);
    }
    SpriteRenderer& addSprite(const std::string& name, const Image& img, Vec2 at,
                              SceneObject* parent = nullptr, float ppu = 100) {
        SceneObject& o = engine_->createObject(name, parent);
        o.setLocalPosition({at.x, at.y, 0});
        SpriteRenderer& r = o.add<SpriteRenderer>();
        r.sprite = engine_->graphics().createSprite(img, {0.5f, 0.5f}, ppu, name);
        return r;
    }
    Image frame() {
        engine_->runFrame();
        return device().readPixels();
    }

  private:
    // Declared before the engine, which is given its address, so the engine is destroyed first.
    WorldPass pass_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tamago::test
