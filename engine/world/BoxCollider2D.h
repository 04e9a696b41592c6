// An axis-aligned box in the object's own space (turned and scaled with it), so pointer events can
// reach world sprites: seen through the main camera, ordered by the object's SpriteRenderer.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/internal/PointerTarget.h"

namespace tamago {

class BoxCollider2D : public Component, public PointerTarget {
  public:
    Vec2 size{1, 1};  // world units before the object's scale
    Vec2 offset{};

    bool containsWorldPoint(Vec2 world) const;
    bool hitsScreenPoint(Vec2 screen, int& order) const override;
};

}  // namespace tamago
