// Draws one sprite at its object's place in the world, tinted and optionally mirrored.
#pragma once

#include <memory>

#include "engine/Render.h"
#include "engine/world/internal/WorldDrawable.h"

namespace tamago {

class SpriteRenderer : public WorldDrawable {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    bool flipX = false, flipY = false;
    int order = 0;

    int sortingOrder() const override { return order; }
    void drawWorld(WorldDrawContext& ctx) override;
};

}  // namespace tamago
