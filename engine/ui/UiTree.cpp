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
    std::stable_sort(list.begin(), list.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return list;
}

std::optional<RectF> intersect(const RectF& a, const std::optional<RectF>& b) {
    if (!b) return a;
    const float x0 = std::max(a.x, b->x), y0 = std::max(a.y, b->y);
    const float x1 = std::min(a.x + a.w, b->x + b->w), y1 = std::min(a.y + a.h, b->y + b->h);
    return RectF{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {

void walk(SceneObject& o, const RectF& parentRect, float scale, std::optional<RectF> clip, bool isRoot,
          const std::function<bool(const UiVisit&)>& enter,
          const std::function<void(const UiVisit&)>& leave) {
    if (!o.activeInHierarchy() || o.removed()) return;
    const RectF r = isRoot ? parentRect : elementRect(parentRect, o, scale);
    UiVisit v{o, r, scale, clip};
    if (!enter(v)) return;
    std::optional<RectF> childClip = clip;
    if (auto* s = o.get<ScrollRect>(); s && s->enabled()) childClip = intersect(r, clip);
    for (auto& ch : o.children()) walk(*ch, r, scale, childClip, false, enter, leave);
    if (leave) leave(v);
}

}  // namespace

void walkCanvas(Engine& engine, Canvas& canvas, const std::function<bool(const UiVisit&)>& enter,
                const std::function<void(const UiVisit&)>& leave) {
    const float sw = float(engine.screenWidth()), sh = float(engine.screenHeight());
    walk(canvas.object(), RectF{0, 0, sw, sh}, canvas.scaleFactor(sw, sh), std::nullopt, true, enter, leave);
}

}  // namespace tamago
