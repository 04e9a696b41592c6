// Button presses and clicks, and calls from scene data that take a changing value.
#include "engine/ui/Button.h"

#include "engine/SceneObject.h"
#include "engine/ui/Layout.h"

namespace tamago {

bool invokeWithValue(const OpCall& call, float value) {
    if (!call.valid() || call.op->arg != ArgType::Float) return call.invoke();
    SceneObject* o = call.target.get();
    if (!o) return false;
    for (auto& c : o->components())
        if (c->kind() == call.kind && !c->removed()) {
            call.op->call(*c, OpArg(value));
            return true;
        }
    return false;
}

bool Button::isInteractable() const {
    return interactable && groupsInteractable(object());
}

Color Button::currentTint() const {
    if (!isInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::onPointerDown(const PointerEvent&) {
    if (isInteractable()) pressed_ = true;
}

void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
}

void Button::onPointerClick(const PointerEvent&) {
    if (!isInteractable()) return;
    // A call may remove this button or change its list; work on a copy.
    const std::vector<OpCall> calls = onClick;
    for (const OpCall& c : calls) c.invoke();
}

}  // namespace tamago
