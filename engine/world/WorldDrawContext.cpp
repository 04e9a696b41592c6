// Turning sprites, quads and world triangles into target-pixel triangles for the device.
#include "engine/world/internal/WorldDrawable.h"

namespace tamago {

// Maps sprites, quads and triangles from world units to target pixels and hands each call to the
// device as one batch. Quads and triangles are built in the scratch vectors shared with the pass,
// so each call overwrites what the one before left there.
void WorldDrawContext::drawSprite(const Sprite& sprite, const Affine2& world, Color tint, bool flipX,
                                  bool flipY, BlendMode blend) {
    if (!sprite.texture || sprite.region.w <= 0 || sprite.region.h <= 0) return;
    // A missing scale falls back to 100, which also avoids dividing by zero.
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
    const float w = sprite.region.w / ppu, h = sprite.region.h / ppu;
    // The pivot is a fraction of the size: 200 pixels at 100 per unit are 2 units wide, and pivot
    // 0.5 puts the left edge at -1.
    const float x0 = -sprite.pivot.x * w, y0 = -sprite.pivot.y * h;
    const float tw = float(sprite.texture->width()), th = float(sprite.texture->height());
    float u0 = sprite.region.x / tw, u1 = (sprite.region.x + sprite.region.w) / tw;
    // Texture rows run from the top, so the sprite's bottom edge is the region's last row.
    float vTop = sprite.region.y / th, vBottom = (sprite.region.y + sprite.region.h) / th;
    // Only the texture coordinates swap, so a flipped sprite covers the same area even with its
    // pivot off centre.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    const Affine2 m = worldToTarget_ * world;
    const Vertex v[4] = {
        {m.apply({x0, y0}), tint, {u0, vBottom}},
        {m.apply({x0 + w, y0}), tint, {u1, vBottom}},
        {m.apply({x0 + w, y0 + h}), tint, {u1, vTop}},
        {m.apply({x0, y0 + h}), tint, {u0, vTop}},
    };
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    device_.drawTriangles(sprite.texture.get(), v, kIndices, blend);
}

void WorldDrawContext::drawQuads(const Texture* texture, std::span<const Quad> quads, BlendMode blend) {
    if (quads.empty()) return;
    scratch_.clear();
    indexScratch_.clear();
    for (const Quad& q : quads) {
        // Indices count from the quad's first vertex in the batch: the second quad gets 4, 5, 6,
        // 4, 6, 7.
        const int base = int(scratch_.size());
        for (int i = 0; i < 4; ++i) scratch_.push_back({toTarget(q.corners[i]), q.color, q.uv[i]});
        for (int i : {0, 1, 2, 0, 2, 3}) indexScratch_.push_back(base + i);
    }
    device_.drawTriangles(texture, scratch_, indexScratch_, blend);
}

void WorldDrawContext::drawTriangles(const Texture* texture, std::span<const Vertex> worldVertices,
                                     std::span<const int> indices, BlendMode blend) {
    if (worldVertices.empty()) return;
    // The vertices are copied because the caller's are read-only; their order stays, so the
    // indices pass through unchanged.
    scratch_.assign(worldVertices.begin(), worldVertices.end());
    for (Vertex& v : scratch_) v.position = toTarget(v.position);
    device_.drawTriangles(texture, scratch_, indices, blend);
}

}  // namespace tamago
