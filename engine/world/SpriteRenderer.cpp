// Sprite renderers and box colliders: both follow their object's world matrix.
#include "engine/world/SpriteRenderer.h"

#include "engine/SceneObject.h"
#include "engine/world/BoxCollider2D.h"
#include "engine/world/Camera.h"

namespace tamago {

// Draws a sprite and tests points against a box, both by the object's current world matrix. A
// screen point goes through the main camera into the world, then into the object's own space,
// where the box is upright however the object is turned.
void SpriteRenderer::drawWorld(WorldDrawContext& ctx) {
    if (!sprite || color.a <= 0) return;
    ctx.drawSprite(*sprite, object().worldMatrix(), color, flipX, flipY);
}

bool BoxCollider2D::containsWorldPoint(Vec2 world) const {
    const Affine2 m = object().worldMatrix();
    if (m.a * m.d - m.b * m.c == 0) return false;  // squashed flat: covers nothing
    const Vec2 local = m.inverse().apply(world) - offset;
    return std::abs(local.x) <= size.x * 0.5f && std::abs(local.y) <= size.y * 0.5f;
}

bool BoxCollider2D::hitsScreenPoint(Vec2 screen, int& order) const {
    Camera* cam = Camera::main(engine());
    if (!cam || !containsWorldPoint(cam->screenToWorld(screen))) return false;
    auto* sr = object().get<SpriteRenderer>();
    // Without a SpriteRenderer the order is 0; on a miss the caller's value stays untouched.
    order = sr ? sr->order : 0;
    return true;
}

}  // namespace tamago
