// A screen-space canvas: the root of a UI tree, scaled from its reference resolution to the screen.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace tamago {

// Kind "Canvas". Its rectangle is the whole screen; children lay out in canvas units
// (screen pixels / scaleFactor). Disabled canvases draw nothing and take no input.
class Canvas : public Component {
  public:
    int sortOrder = 0;  // lower draws first
    Vec2 referenceResolution{640, 1136};
    float matchWidthOrHeight = 0;  // 0: scale by width, 1: by height, in between on a log scale

    // 2^lerp(log2(sw/rw), log2(sh/rh), match).
    float scaleFactor(float screenW, float screenH) const;
};

// Kind "GraphicRaycaster": lets its canvas receive pointer input while enabled.
class GraphicRaycaster : public Component {};

}  // namespace tamago
