// The orthographic world camera: its object's world position is the centre of the view, its size is
// half the visible height in world units.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace tamago {

class Engine;

class Camera : public Component {
  public:
    float orthographicSize = 5.68f;  // 1136 px tall at 100 px per unit
    Color backgroundColor{0.984f, 0.89f, 0.769f, 1};

    // The first active, enabled camera in hierarchy order; none when the scene has no camera.
    static Camera* main(Engine& engine);

    // World units to screen pixels (origin at the lower-left) and back, for the engine's screen size.
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 screenPixelsBottomLeft) const;
    // The same mappings for any target size in pixels.
    Vec2 worldToScreen(Vec2 world, int width, int height) const;
    Vec2 screenToWorld(Vec2 screen, int width, int height) const;
    // Pixels per world unit on a target `height` pixels tall.
    float pixelsPerUnit(int height) const;
    // World → target pixels with the origin at the TOP-left, as vertices want them.
    Affine2 worldToTarget(int width, int height) const;
};

}  // namespace tamago
