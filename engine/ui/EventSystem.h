// Pointer events for UI elements and world sprites. Components receive them by implementing the
// handler interfaces below; the event system finds the topmost hit and walks up to the first
// object with a matching handler.
#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace tamago {

struct PointerEvent {
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the last event
    bool dragging = false;
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent&) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent&) = 0;
};
// Press and release over the same element, without a drag that a scroll view took over.
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent&) = 0;
};
// Movement past the drag threshold while pressed; goes to the first handler up from the press.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) = 0;
    virtual void onEndDrag(const PointerEvent&) {}
    // A drag taken by this handler cancels the pending click (scroll views answer true).
    virtual bool dragCancelsClick() const { return false; }
    // False for controls that follow the pointer from the press on (sliders).
    virtual bool usesDragThreshold() const { return true; }
};

// Dispatches the frame's pointer input in beforeUpdate. UI hits (canvases with an enabled
// GraphicRaycaster, by sort order, topmost first) come before world sprites with a BoxCollider2D.
class EventSystem : public EngineSystem {
  public:
    static constexpr float kDragThreshold = 8;  // pixels

    void beforeUpdate(Engine& engine) override;

    // The topmost object hit at a screen point (UI first, then world colliders); none when nothing.
    SceneObject* raycast(Engine& engine, Vec2 screen) const;
    SceneObject* pressed() const { return pressed_.get(); }

  private:
    void press(Engine& engine, Vec2 p);
    void move(Vec2 p);
    void release(Engine& engine, Vec2 p);

    bool down_ = false;
    Vec2 pressPos_, lastPos_;
    Ref<SceneObject> pressed_;       // the object hit by the press
    Ref<SceneObject> downReceiver_;  // took onPointerDown
    Ref<SceneObject> dragReceiver_;
    bool dragging_ = false;
    bool clickCancelled_ = false;
};

}  // namespace tamago
