// A UI button: tints (or swaps the sprite of) its image while pressed and calls its OpCalls on click.
#pragma once

#include <memory>
#include <vector>

#include "engine/KindInfo.h"
#include "engine/ui/EventSystem.h"

namespace tamago {

struct Sprite;

// Kind "Button". The image on the same object is its graphic. It ignores input when not
// interactable, when disabled, or under a non-interactable CanvasGroup.
class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
  public:
    bool interactable = true;
    std::vector<OpCall> onClick;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::shared_ptr<Sprite> pressedSprite;  // shown while pressed when set

    // Interactable here and in every CanvasGroup above.
    bool isInteractable() const;
    bool isPressed() const { return pressed_; }
    // The tint multiplied into the image's colour right now.
    Color currentTint() const;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;

    void SetInteractable(int on) { interactable = on != 0; }

  private:
    bool pressed_ = false;
};

// Calls an OpCall; a Float-argument operation receives `value` instead of its stored argument.
bool invokeWithValue(const OpCall& call, float value);

}  // namespace tamago
