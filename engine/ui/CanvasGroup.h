// Alpha and input switches for a whole UI subtree.
#pragma once

#include "engine/Component.h"

namespace tamago {

// Kind "CanvasGroup". Alphas multiply down the tree; a non-interactable group disables the
// buttons and sliders under it; without blocksRaycasts nothing under it is hit.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace tamago
