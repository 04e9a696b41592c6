// Things drawn by the world pass (sprites, particles): each gives its sorting order and draws itself
// through a WorldDrawContext that knows the camera's mapping.
#pragma once

#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Render.h"

namespace tamago {

class Camera;

class WorldDrawContext {
  public:
    // The vertices and indices a context builds its quads and triangles in, kept by its pass from
    // frame to frame: the context owns nothing, so a frame's draw allocates nothing once they fit.
    struct Scratch {
        std::vector<Vertex> vertices;
        std::vector<int> indices;
    };
    WorldDrawContext(RenderDevice& device, const Affine2& worldToTarget, float pixelsPerUnit,
                     Scratch& scratch)
        : device_(device),
          worldToTarget_(worldToTarget),
          pixelsPerUnit_(pixelsPerUnit),
          scratch_(scratch.vertices),
          indexScratch_(scratch.indices) {}

    RenderDevice& device() const { return device_; }
    // World units → target pixels (origin top-left).
    const Affine2& worldToTarget() const { return worldToTarget_; }
    Vec2 toTarget(Vec2 world) const { return worldToTarget_.apply(world); }
    // Target pixels per world unit.
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    // A sprite placed by `world` (its object's world matrix): the pivot sits at the origin, one world
    // unit holds the sprite's pixelsPerUnit texture pixels.
    void drawSprite(const Sprite& sprite, const Affine2& world, Color tint, bool flipX = false,
                    bool flipY = false, BlendMode blend = BlendMode::Alpha);
    // Quads given by four corners each (world units, in order around the quad), one colour per quad
    // and texture coordinates in 0..1 of `texture` (or a plain colour when it is null).
    struct Quad {
        Vec2 corners[4];
        Color color;
        Vec2 uv[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    };
    void drawQuads(const Texture* texture, std::span<const Quad> quads, BlendMode blend = BlendMode::Alpha);
    // Triangles with vertex positions in world units; they are mapped to target pixels here.
    void drawTriangles(const Texture* texture, std::span<const Vertex> worldVertices,
                       std::span<const int> indices, BlendMode blend = BlendMode::Alpha);

  private:
    RenderDevice& device_;
    Affine2 worldToTarget_;
    float pixelsPerUnit_;
    std::vector<Vertex>& scratch_;
    std::vector<int>& indexScratch_;
};

class WorldDrawable : public Component {
  public:
    // Lower orders draw first; equal orders keep hierarchy order.
    virtual int sortingOrder() const = 0;
    virtual void drawWorld(WorldDrawContext& ctx) = 0;
};

}  // namespace tamago
