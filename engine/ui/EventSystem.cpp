// Pointer dispatch: press, drag, release and click, to the topmost UI element or world collider.
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/internal/PointerTarget.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace tamago {

namespace {

// One enabled component with raycastTarget set is enough; an object with neither image nor text is
// never hit itself.
bool isRaycastTarget(const SceneObject& o) {
    if (auto* img = o.get<UIImage>(); img && img->enabled() && img->raycastTarget) return true;
    if (auto* txt = o.get<UIText>(); txt && txt->enabled() && txt->raycastTarget) return true;
    return false;
}

// Visits the canvases in order and lets each match overwrite the one before, so a later canvas
// beats an earlier one and a child visited after its parent beats the parent.
SceneObject* uiHit(Engine& engine, Vec2 p) {
    SceneObject* hit = nullptr;  // the last one drawn is on top
    for (Canvas* canvas : canvasesInOrder(engine)) {
        auto* ray = canvas->object().get<GraphicRaycaster>();
        if (!ray || !ray->enabled()) continue;
        walkCanvas(engine, *canvas, [&](const UiVisit& v) {
            // A group that lets rays through does so for its whole subtree, so the children are
            // skipped too.
            if (!groupsBlockRaycasts(v.object)) return false;
            // The point is outside this element's clip, but the walk still goes on to the
            // children, which are tested against their own.
            if (v.clip && !v.clip->contains(p)) return true;
            if (isRaycastTarget(v.object) && v.rect.contains(p)) hit = &v.object;
            return true;
        });
    }
    return hit;
}

// Targets outside the canvases (world colliders), whichever area they come from.
SceneObject* worldHit(Engine& engine, Vec2 p) {
    SceneObject* hit = nullptr;
    int best = 0;
    for (const Engine::KindEntry& e : *engine.kindList<PointerTarget>()) {
        if (!e.component->isActiveAndEnabled()) continue;
        int order = 0;
        if (!e.as<PointerTarget>()->hitsScreenPoint(p, order)) continue;
        // The `!hit` test admits a first target of negative order; `>=` gives a tie to the later
        // entry in the list.
        if (!hit || order >= best) {
            hit = &e.component->object();
            best = order;
        }
    }
    return hit;
}

// The first enabled component implementing H, from the object up through its parents.
template <class H>
H* handlerFor(SceneObject* o, SceneObject** owner = nullptr) {
    // Disabled or inactive components are passed over and the search goes on upwards, so a
    // parent's handler can take the event. A null start gives null.
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (c->isActiveAndEnabled())
                if (auto* h = c->template as<H>()) {
                    // Written only on success, so callers set it to null beforehand.
                    if (owner) *owner = o;
                    return h;
                }
    return nullptr;
}

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

SceneObject* EventSystem::raycast(Engine& engine, Vec2 screen) const {
    // Any UI hit hides the world, even if no handler is found on it or above it.
    if (SceneObject* ui = uiHit(engine, screen)) return ui;
    return worldHit(engine, screen);
}

void EventSystem::beforeUpdate(Engine& engine) {
    // In order: a release and the next press may arrive in the same frame.
    for (const InputEvent& e : engine.input().pointerEvents()) {
        const Vec2 p = e.position;
        // Compared with the previous event's position before the switch, since move and press
        // overwrite lastPos_. False while nothing is held down.
        const bool moved = down_ && (p.x != lastPos_.x || p.y != lastPos_.y);
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                press(engine, p);
                break;
            case InputEvent::Type::PointerMove:
                if (moved) move(p);
                break;
            case InputEvent::Type::PointerUp:
                // A release may carry a new position. Delivering it as a move first lets it still
                // start a drag, and cancel the click, before release decides.
                if (moved) move(p);
                if (down_) release(engine, p);
                break;
            default:
                break;
        }
    }
}

void EventSystem::press(Engine& engine, Vec2 p) {
    down_ = true;
    dragging_ = false;
    clickCancelled_ = false;
    // Both positions start at the press, so the first move's delta is measured from there.
    pressPos_ = lastPos_ = p;
    SceneObject* hit = raycast(engine, p);
    pressed_ = hit;
    PointerEvent e{p, p, {}, false};
    SceneObject* owner = nullptr;
    downReceiver_ = nullptr;
    if (auto* h = handlerFor<PointerDownHandler>(hit, &owner)) {
        downReceiver_ = owner;
        h->onPointerDown(e);
    }
    owner = nullptr;
    // Starts from pressed_ again and not from `hit`, because onPointerDown may have run other code
    // in between.
    handlerFor<DragHandler>(pressed_.get(), &owner);
    dragReceiver_ = owner;
}

void EventSystem::move(Vec2 p) {
    // Built before lastPos_ advances, otherwise the delta would be zero.
    PointerEvent e{p, pressPos_, p - lastPos_, dragging_};
    lastPos_ = p;
    SceneObject* target = dragReceiver_.get();
    // Looked up on each move, because the handler may have been disabled since the press.
    DragHandler* h = target ? handlerFor<DragHandler>(target) : nullptr;
    if (!h) return;
    if (!dragging_) {
        // Moves of 5 and then 5 pixels in a line: the first is swallowed, the second reaches 10
        // and starts the drag with a delta of 10. Exactly 8 is enough to start.
        if (h->usesDragThreshold() && distance(p, pressPos_) < kDragThreshold) return;
        dragging_ = true;
        e.dragging = true;
        // The movement below the threshold counts towards the drag.
        e.delta = p - pressPos_;
        h->onBeginDrag(e);
        if (h->dragCancelsClick()) {
            clickCancelled_ = true;
            // The pressed element lets go: a button inside a scroll view stops looking pressed.
            SceneObject* down = downReceiver_.get();
            if (down && down != target)
                if (auto* up = handlerFor<PointerUpHandler>(down)) up->onPointerUp(e);
            // Keeps release from sending onPointerUp again.
            downReceiver_ = nullptr;
        }
    }
    // The move that starts a drag also arrives here, so a handler gets onBeginDrag and onDrag with
    // the same event.
    h->onDrag(e);
}

void EventSystem::release(Engine& engine, Vec2 p) {
    // Handlers hear of a release in a fixed order: pointer up, then click, then end of drag.
    down_ = false;
    PointerEvent e{p, pressPos_, p - lastPos_, dragging_};
    if (SceneObject* down = downReceiver_.get())
        if (auto* h = handlerFor<PointerUpHandler>(down)) h->onPointerUp(e);
    if (!clickCancelled_) {
        PointerClickHandler* atPress = handlerFor<PointerClickHandler>(pressed_.get());
        // Handlers are compared, not the objects hit: a press on a button's label and a release on
        // its background both lead up to the same button and count as a click.
        PointerClickHandler* atRelease = handlerFor<PointerClickHandler>(raycast(engine, p));
        if (atPress && atPress == atRelease) atPress->onPointerClick(e);
    }
    // onEndDrag goes out only if a drag had begun, not after a press that stayed under the
    // threshold.
    if (dragging_)
        if (SceneObject* d = dragReceiver_.get())
            if (auto* h = handlerFor<DragHandler>(d)) h->onEndDrag(e);
    dragging_ = false;
    pressed_ = nullptr;
    downReceiver_ = nullptr;
    dragReceiver_ = nullptr;
}

}  // namespace tamago
