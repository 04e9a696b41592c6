// Walking the UI in drawing order: canvases by sort order then hierarchy, each tree depth-first,
// with the clip rectangle that scroll views above an element impose.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/Math.h"

namespace tamago {

class Engine;
class Canvas;
class SceneObject;

// Enabled canvases on active objects, in drawing order (first drawn first).
std::vector<Canvas*> canvasesInOrder(Engine& engine);

struct UiVisit {
    SceneObject& object;
    RectF rect;                 // screen pixels, origin bottom-left
    float scale;                // canvas units to pixels
    std::optional<RectF> clip;  // from scroll views above (and on) the element's parents
};

// Visits every active object of a canvas's tree in drawing order. `enter` answers false to skip
// the object's subtree; `leave` runs after its children.
void walkCanvas(Engine& engine, Canvas& canvas, const std::function<bool(const UiVisit&)>& enter,
                const std::function<void(const UiVisit&)>& leave = {});

std::optional<RectF> intersect(const RectF& a, const std::optional<RectF>& b);

}  // namespace tamago
