// Walking the UI in drawing order: canvases by sort order then hierarchy, each tree depth-first,
// with the clip rectangle that scroll views above an element impose.
#pragma once

#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace tamago {

class Engine;

// Enabled canvases on active objects, in drawing order (first drawn first).
std::vector<Canvas*> canvasesInOrder(Engine& engine);

struct UiVisit {
    SceneObject& object;
    RectF rect;                 // screen pixels, origin bottom-left
    float scale;                // canvas units to pixels
    std::optional<RectF> clip;  // from scroll views above (and on) the element's parents
};

std::optional<RectF> intersect(const RectF& a, const std::optional<RectF>& b);

namespace ui_detail {
bool walks(const SceneObject& o);          // active in the hierarchy and not being removed
bool clipsChildren(const SceneObject& o);  // an enabled scroll view
RectF childRect(const RectF& parentRect, const SceneObject& o, float& scale);
RectF canvasRect(Engine& engine, Canvas& canvas, float& scale);
struct NoLeave {
    void operator()(const UiVisit&) const {}
};

template <class Enter, class Leave>
void walk(SceneObject& o, const RectF& parentRect, float scale, std::optional<RectF> clip, bool isRoot,
          Enter& enter, Leave& leave);
}  // namespace ui_detail

// Visits every active object of a canvas's tree in drawing order. `enter` answers false to skip
// the object's subtree; `leave` runs after its children. Both are called directly (templates), as
// the frame's passes walk every element.
template <class Enter, class Leave = ui_detail::NoLeave>
void walkCanvas(Engine& engine, Canvas& canvas, Enter&& enter, Leave&& leave = {}) {
    float scale = 1;
    const RectF screen = ui_detail::canvasRect(engine, canvas, scale);
    ui_detail::walk(canvas.object(), screen, scale, std::nullopt, true, enter, leave);
}

template <class Enter, class Leave>
void ui_detail::walk(SceneObject& o, const RectF& parentRect, float scale, std::optional<RectF> clip,
                     bool isRoot, Enter& enter, Leave& leave) {
    if (!walks(o)) return;
    const RectF r = isRoot ? parentRect : childRect(parentRect, o, scale);
    UiVisit v{o, r, scale, clip};
    if (!enter(v)) return;
    std::optional<RectF> childClip = clip;
    if (clipsChildren(o)) childClip = intersect(r, clip);
    for (auto& ch : o.children()) walk(*ch, r, scale, childClip, false, enter, leave);
    leave(v);
}

}  // namespace tamago
