// Canvas order and the depth-first walk shared by drawing and pointer hits.
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"

namespace tamago {

std::vector<Canvas*> canvasesInOrder(Engine& engine) {
    auto list = engine.findAll<Canvas>();
    // The stable sort keeps the order of findAll among equal values: canvases A, B, C with sort
    // orders 0, 5, 0 are drawn A, C, B.
    std::stable_sort(list.begin(), list.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return list;
}

std::optional<RectF> intersect(const RectF& a, const std::optional<RectF>& b) {
    if (!b) return a;
    const float x0 = std::max(a.x, b->x), y0 = std::max(a.y, b->y);
    const float x1 = std::min(a.x + a.w, b->x + b->w), y1 = std::min(a.y + a.h, b->y + b->h);
    // Rectangles that do not meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30
    // give width 0, so everything below stays clipped away.
    return RectF{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool ui_detail::walks(const SceneObject& o) {
    return o.activeInHierarchy() && !o.removed();
}

// Disabling the ScrollRect also ends its clipping, so its children may then show outside it.
bool ui_detail::clipsChildren(const SceneObject& o) {
    auto* s = o.get<ScrollRect>();
    return s && s->enabled();
}

// Updates scale with the object's own local scale. walk holds scale by value, so the change
// reaches the object's children but not its siblings.
RectF ui_detail::childRect(const RectF& parentRect, const SceneObject& o, float& scale) {
    return elementRect(parentRect, o, scale);
}

RectF ui_detail::canvasRect(Engine& engine, Canvas& canvas, float& scale) {
    const float sw = float(engine.screenWidth()), sh = float(engine.screenHeight());
    // Writes the starting scale for the walk; the root's rectangle is the whole screen, already in
    // pixels.
    scale = canvas.scaleFactor(sw, sh);
    return RectF{0, 0, sw, sh};
}

}  // namespace tamago
