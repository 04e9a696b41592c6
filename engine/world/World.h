// Registration of the world kinds and the world pass that draws them.
#pragma once

#include "engine/Render.h"
#include "engine/internal/KindOrder.h"
#include "engine/world/internal/WorldDrawable.h"

namespace tamago {

class Engine;
class Registry;

// Camera, SpriteRenderer, BoxCollider2D.
void registerWorldKinds(Registry& registry);

// Clears to the main camera's background and draws every active WorldDrawable by sorting order.
class WorldPass : public DrawPass {
  public:
    int order() const override { return draw_order::kWorld; }
    void draw(Engine& engine, RenderDevice* device) override;
    bool clearsFrame() const override { return true; }

  private:
    struct BySortingOrder {
        int operator()(const WorldDrawable& d) const { return d.sortingOrder(); }
    };
    KindOrder<WorldDrawable, BySortingOrder> order_;
    WorldDrawContext::Scratch scratch_;
};

}  // namespace tamago
