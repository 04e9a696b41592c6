// A vertical or horizontal scroll view that clips its children and keeps gliding after a flick.
#pragma once

#include "engine/Handle.h"
#include "engine/ui/EventSystem.h"

namespace tamago {

// Kind "ScrollRect". Its own rectangle is the viewport (drawing and hits are clipped to it);
// `content` moves inside it. Content positions stay within bounds (no elastic overshoot).
class ScrollRect : public Component, public DragHandler {
  public:
    Ref<SceneObject> content;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second

    Vec2 velocity() const { return velocity_; }
    // 1 at the top (start) of the content, 0 at the bottom (end).
    float verticalPosition() const;

    void lateUpdate() override;
    void onBeginDrag(const PointerEvent&) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent&) override;
    bool dragCancelsClick() const override { return true; }

  private:
    void clampContent();
    Vec2 velocity_{};
    bool dragging_ = false;
    bool movedThisFrame_ = false;
};

// Kind "GridLayoutGroup": places its active children in rows from the top-left, `columns` per row;
// its own height grows to hold them (for a top-anchored scroll content).
class GridLayoutGroup : public Component {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 3;
    Vec2 padding{0, 0};  // left, top
    bool fitHeight = true;

    void start() override { layout(); }
    void lateUpdate() override { layout(); }
    void layout();
};

}  // namespace tamago
