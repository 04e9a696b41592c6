// The world pass and the registration of the world kinds.
#include "engine/world/World.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/world/BoxCollider2D.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"

namespace tamago {

// Clears the target and draws the world's drawables in the order kept by order_, through a context
// built from the main camera. While the screen is covered, it asks for at most one pending sprite
// texture instead of drawing. The field names given at registration are tied to members here too.
void WorldPass::draw(Engine& engine, RenderDevice* device) {
    if (!device) return;
    Camera* camera = Camera::main(engine);
    // The clear comes before the camera test, so a scene without a camera still gets a black
    // frame.
    device->clear(camera ? camera->backgroundColor : Color{0, 0, 0, 1});
    if (!camera) return;  // no camera, no world
    const std::vector<WorldDrawable*>& drawables = order_.update(engine);
    if (engine.graphics().screenCovered()) {
        // Hidden this frame: get one of the pictures the world shows ready instead of drawing.
        if (!engine.graphics().warmUpBeneath()) return;
        // Only sprite renderers are looked at, and the loop stops at the first pending texture,
        // which spreads the work over frames.
        for (WorldDrawable* d : drawables)
            if (auto* s = d->as<SpriteRenderer>();
                s && s->sprite && s->sprite->texture && s->sprite->texture->pending()) {
                engine.graphics().warmUp(*s->sprite->texture);
                break;
            }
        return;
    }
    const int w = device->width(), h = device->height();
    WorldDrawContext ctx(*device, camera->worldToTarget(w, h), camera->pixelsPerUnit(h), scratch_);
    for (WorldDrawable* d : drawables) d->drawWorld(ctx);
}

void registerWorldKinds(Registry& registry) {
    registry.add<Camera>("Camera")
        .field("orthographicSize", &Camera::orthographicSize)
        .field("backgroundColor", &Camera::backgroundColor);
    // The member order is registered under the name sortingOrder.
    registry.add<SpriteRenderer>("SpriteRenderer")
        .field("sprite", &SpriteRenderer::sprite)
        .animated()
        .field("color", &SpriteRenderer::color)
        .animated()
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("sortingOrder", &SpriteRenderer::order);
    registry.add<BoxCollider2D>("BoxCollider2D")
        .field("size", &BoxCollider2D::size)
        .field("offset", &BoxCollider2D::offset);
}

}  // namespace tamago
