// Resolving rect transforms: each element is placed inside its parent's pixel rectangle, with the
// canvas scale turning canvas units into pixels.
#include "engine/ui/Layout.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace tamago {

// Averaging logarithms balances doubling against halving. For a 640 x 1136 reference on a 1280 x
// 1136 screen the logs are 1 and 0, so a match of 0.5 gives 2^0.5, about 1.41.
float Canvas::scaleFactor(float screenW, float screenH) const {
    // Sizes of zero or less have no usable logarithm or ratio, so the scale falls back to 1.
    if (screenW <= 0 || screenH <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float lw = std::log2(screenW / referenceResolution.x);
    const float lh = std::log2(screenH / referenceResolution.y);
    return std::exp2(lerp(lw, lh, matchWidthOrHeight));
}

// The nearest canvas wins, and the object's own counts first.
Canvas* canvasOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* c = o->get<Canvas>()) return c;
    return nullptr;
}

RectF layoutRect(const RectF& parent, const SceneObject& object, float scale) {
    const RectTransform* r = object.rectIfAny();
    if (!r) return parent;
    // The anchors are fractions of the parent's rectangle, so they are in pixels already; only
    // sizeDelta and anchoredPosition need the scale.
    const float ax0 = parent.x + r->anchorMin.x * parent.w, ax1 = parent.x + r->anchorMax.x * parent.w;
    const float ay0 = parent.y + r->anchorMin.y * parent.h, ay1 = parent.y + r->anchorMax.y * parent.h;
    // sizeDelta is added to the anchor span: in a parent 300 wide, anchors 0 and 1 with a
    // sizeDelta of -20 at scale 2 give 260. With equal anchors it is the whole size.
    const float w = (ax1 - ax0) + r->sizeDelta.x * scale;
    const float h = (ay1 - ay0) + r->sizeDelta.y * scale;
    const float px = ax0 + (ax1 - ax0) * r->pivot.x + r->anchoredPosition.x * scale;
    const float py = ay0 + (ay1 - ay0) * r->pivot.y + r->anchoredPosition.y * scale;
    // px and py are where the pivot lands; stepping back by the pivot's share of the size gives
    // the corner.
    return {px - r->pivot.x * w, py - r->pivot.y * h, w, h};
}

// `scale` goes in as the parent's and comes out as the one for this element's children, so pass
// siblings a fresh copy.
RectF elementRect(const RectF& parent, const SceneObject& o, float& scale) {
    RectF r = layoutRect(parent, o, scale);
    if (!o.hasRect()) return r;
    // Scaled elements (animated pops) grow about their pivot, children with them.
    const Vec3 ls = o.localScale();
    if (ls.x == 1 && ls.y == 1) return r;
    const Vec2 pivot = o.rectIfAny()->pivot;
    const float cx = r.x + r.w * pivot.x, cy = r.y + r.h * pivot.y;
    // Changed only after layoutRect has used the parent's value. A single number is handed down,
    // taken from the y scale.
    scale *= ls.y;
    // The pivot point stays fixed: x 100, width 50, pivot 0.5 and a scale of 2 keep 125 as the
    // centre and give x 75, width 100.
    return {cx - (cx - r.x) * ls.x, cy - (cy - r.y) * ls.y, r.w * ls.x, r.h * ls.y};
}

namespace {

// Rectangle and accumulated scale of an object; the canvas is the whole screen.
std::optional<RectF> resolve(const SceneObject& o, int sw, int sh, float& scale) {
    if (auto* c = o.get<Canvas>()) {
        scale = c->scaleFactor(float(sw), float(sh));
        return RectF{0, 0, float(sw), float(sh)};
    }
    // The top was reached without meeting a canvas, so there is no screen rectangle.
    if (!o.parent()) return std::nullopt;
    // The parent goes first, because it leaves in `scale` the value this element is laid out with.
    auto parent = resolve(*o.parent(), sw, sh, scale);
    if (!parent) return std::nullopt;
    return elementRect(*parent, o, scale);
}

}  // namespace

std::optional<RectF> screenRect(const SceneObject& object, int screenW, int screenH) {
    float scale = 1;
    return resolve(object, screenW, screenH, scale);
}

std::optional<RectF> screenRect(const SceneObject& object, Engine& engine) {
    return screenRect(object, engine.screenWidth(), engine.screenHeight());
}

float canvasScale(const SceneObject& object, int screenW, int screenH) {
    float scale = 1;
    // Only the scale is wanted here. It includes the object's own local scale, and stays 1 without
    // a canvas.
    resolve(object, screenW, screenH, scale);
    return scale;
}

RectF localRect(const SceneObject& object, const RectF& parentLocal) {
    // Works in the parent's own units, and leaves out the object's local scale, which elementRect
    // would apply.
    return layoutRect(parentLocal, object, 1);
}

namespace {
template <class Fn>
bool allGroups(const SceneObject& object, Fn&& fn) {
    // Stops at the first enabled group for which `fn` returns false; an object with no groups
    // passes.
    for (const SceneObject* o = &object; o; o = o->parent()) {
        for (auto* g : o->getAll<CanvasGroup>())
            if (g->enabled() && !fn(*g)) return false;
        // Checked after the groups, so those on the canvas object itself still count.
        if (o->get<Canvas>()) break;
    }
    return true;
}
}  // namespace

float groupAlpha(const SceneObject& object) {
    float a = 1;
    // Returning true keeps the walk going, so every enabled group is multiplied in: 0.5 under 0.5
    // gives 0.25.
    allGroups(object, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool groupsInteractable(const SceneObject& object) {
    return allGroups(object, [](const CanvasGroup& g) { return g.interactable; });
}

bool groupsBlockRaycasts(const SceneObject& object) {
    return allGroups(object, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

}  // namespace tamago
