// What pointer events can hit outside the canvases (world colliders): the UI's event system asks every
// active component that implements it, without knowing the area it comes from.
#pragma once

#include "engine/Math.h"

namespace tamago {

class PointerTarget {
  public:
    virtual ~PointerTarget() = default;
    // Whether the screen point (pixels, origin bottom-left) hits this target; when it does, `order`
    // is its drawing order (the highest hit, or the last one of equal order, takes the event).
    virtual bool hitsScreenPoint(Vec2 screen, int& order) const = 0;
};

}  // namespace tamago
