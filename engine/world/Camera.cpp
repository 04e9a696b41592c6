// The camera's mapping between world units and pixels.
#include "engine/world/Camera.h"

#include "engine/Engine.h"

namespace tamago {

Camera* Camera::main(Engine& engine) {
    return engine.findFirst<Camera>();
}

float Camera::pixelsPerUnit(int height) const {
    // The lower limit keeps a zero or negative size from dividing by zero or mirroring the view.
    const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    // The size is half the visible height, so a size of 5 on a 1000 pixel target gives 100 pixels
    // per unit.
    return float(height) / (2 * size);
}

Affine2 Camera::worldToTarget(int width, int height) const {
    const float ppu = pixelsPerUnit(height);
    const Vec3 c = object().worldPosition();
    // The negative y scale turns world up into target down, and the offsets put the camera's
    // position at the target's centre.
    return {ppu, 0, 0, -ppu, width * 0.5f - c.x * ppu, height * 0.5f + c.y * ppu};
}

Vec2 Camera::worldToScreen(Vec2 world, int width, int height) const {
    const float ppu = pixelsPerUnit(height);
    const Vec3 c = object().worldPosition();
    // Here y stays upward. With the camera at x 2, 100 pixels per unit and a width of 640, world x
    // 3 maps to 420.
    return {(world.x - c.x) * ppu + width * 0.5f, (world.y - c.y) * ppu + height * 0.5f};
}

Vec2 Camera::screenToWorld(Vec2 screen, int width, int height) const {
    const float ppu = pixelsPerUnit(height);
    const Vec3 c = object().worldPosition();
    // The exact inverse of worldToScreen, so the two have to change together: 420 maps back to 3.
    return {(screen.x - width * 0.5f) / ppu + c.x, (screen.y - height * 0.5f) / ppu + c.y};
}

Vec2 Camera::worldToScreen(Vec2 world) const {
    return worldToScreen(world, engine().screenWidth(), engine().screenHeight());
}

Vec2 Camera::screenToWorld(Vec2 screen) const {
    return screenToWorld(screen, engine().screenWidth(), engine().screenHeight());
}

}  // namespace tamago
