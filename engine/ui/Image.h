// A UI picture: a sprite stretched over its rectangle, tinted, or a plain colour without a sprite.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Render.h"

namespace tamago {

// Kind "Image". Animation tracks may write `color` and `sprite`.
class UIImage : public Component {
  public:
    std::shared_ptr<Sprite> sprite;  // none: a filled rectangle in `color`
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // takes part in pointer hits

    // Sizes the rectangle to the sprite's pixel size at 100 pixels per unit (sizeDelta := w, h).
    void setNativeSize();
};

}  // namespace tamago
