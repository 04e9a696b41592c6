// Pointer events named in scene data: an object with this component calls operations when it is
// pressed, released or clicked (UI elements and world sprites with a BoxCollider2D alike).
#pragma once

#include <vector>

#include "engine/KindInfo.h"
#include "engine/ui/EventSystem.h"

namespace tamago {

class EventTrigger : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler {
  public:
    // Scene fields "onPointerDown", "onPointerUp" and "onClick".
    std::vector<OpCall> downCalls, upCalls, clickCalls;

    void onPointerDown(const PointerEvent&) override { invokeAll(downCalls); }
    void onPointerUp(const PointerEvent&) override { invokeAll(upCalls); }
    void onPointerClick(const PointerEvent&) override { invokeAll(clickCalls); }

  private:
    void invokeAll(const std::vector<OpCall>& calls) const {
        if (!isActiveAndEnabled()) return;
        for (const auto& c : calls) c.invoke();
    }
};

}  // namespace tamago
