// Slider value, its drag and the placement of its fill and handle.
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

namespace tamago {

bool Slider::isInteractable() const {
    return interactable && groupsInteractable(object());
}

void Slider::setValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Compared after clamping, so asking for 1.5 when the value is already 1 calls nothing.
    if (v == value) return;
    value = v;
    layoutParts();
    // Iterates over a copy because an operation may alter onValueChanged while it is being run.
    const std::vector<OpCall> calls = onValueChanged;
    for (const OpCall& c : calls) invokeWithValue(c, value);
}

void Slider::layoutParts() {
    if (SceneObject* fill = fillRect.get()) fill->rect().anchorMax.x = value;
    if (SceneObject* handle = handleRect.get()) {
        auto& r = handle->rect();
        // Equal anchors pin the handle to one point along the width instead of stretching it.
        r.anchorMin.x = r.anchorMax.x = value;
    }
}

void Slider::setFromScreen(Vec2 p) {
    auto r = screenRect(object(), engine());
    if (!r || r->w <= 0) return;
    // A press at x 150 on a slider from 100 to 300 gives 0.25; setValue clamps positions beyond
    // either end.
    setValue((p.x - r->x) / r->w);
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (isInteractable()) setFromScreen(e.position);
}

void Slider::onDrag(const PointerEvent& e) {
    if (isInteractable()) setFromScreen(e.position);
}

}  // namespace tamago
