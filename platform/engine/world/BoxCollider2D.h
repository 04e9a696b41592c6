// An axis-aligned box in the object's own space (turned and scaled with it), so pointer events can
// reach world sprites.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace tamago {

class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};  // world units before the object's scale
    Vec2 offset{};

    bool containsWorldPoint(Vec2 world) const;
};

}  // namespace tamago
