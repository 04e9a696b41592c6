// A headless engine drawing into a real off-screen SDL renderer, and small picture helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessPlatform.h"
#include "platform/engine/world/Camera.h"
#include "platform/engine/world/SpriteRenderer.h"
#include "platform/engine/world/World.h"
#include "tests/common/OffscreenRig.h"

namespace tamago::test {

struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
};

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
}

// Within a few steps per channel: filtering and colour rounding differ by a unit or two.
inline ::testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance = 3) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << "got " << actual << ", expected " << expected;
    return ::testing::AssertionFailure() << os.str();
}

inline Image solid(int w, int h, Rgb c, int alpha = 255) {
    Image img = Image::blank(w, h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(alpha);
        }
    return img;
}

// An engine of `w` × `h` pixels with the world pass installed and, optionally, a camera.
class WorldRig : public OffscreenRig<> {
  public:
    WorldRig(int w, int h, std::filesystem::path resources = {}) : OffscreenRig(w, h) {
        engine_ = std::make_unique<Engine>(
            EngineConfig{resources.empty() ? dir_.path() : resources, dir_.path() / "data"}, &platform_);
        engine_->addDrawPass(&pass_);
    }

    Engine& engine() { return *engine_; }

    Camera& addCamera(float size, Color background, Vec2 at = {}) {
        SceneObject& o = engine_->createObject("Camera");
        o.setLocalPosition({at.x, at.y, -10});
        Camera& c = o.add<Camera>();
        c.orthographicSize = size;
        c.backgroundColor = background;
        return c;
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
    WorldPass pass_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tamago::test
