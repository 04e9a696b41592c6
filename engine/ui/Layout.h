// Rect transforms resolved to screen pixels (origin bottom-left) under their canvas's scaler.
#pragma once

#include <optional>

#include "engine/Math.h"

namespace tamago {

class Engine;
class SceneObject;
class Canvas;

// The nearest Canvas at or above the object, or none.
Canvas* canvasOf(const SceneObject& object);

// A rectangle inside a parent rectangle: anchors, pivot, anchored position and size delta in the
// parent's units; `scale` turns those units into pixels.
RectF layoutRect(const RectF& parent, const SceneObject& object, float scale);
// layoutRect, then the object's local scale about its pivot; `scale` takes that scale on for children.
RectF elementRect(const RectF& parent, const SceneObject& object, float& scale);

// The object's rectangle in screen pixels. A canvas covers the screen; objects without a rect take
// their parent's. None when the object is not under a canvas.
std::optional<RectF> screenRect(const SceneObject& object, int screenW, int screenH);
std::optional<RectF> screenRect(const SceneObject& object, Engine& engine);

// The canvas scale for an object (1 when not under a canvas).
float canvasScale(const SceneObject& object, int screenW, int screenH);

// The object's rectangle in its parent's canvas units (for scroll content bounds).
RectF localRect(const SceneObject& object, const RectF& parentLocal);

// Product of the CanvasGroup alphas from the object up to its canvas.
float groupAlpha(const SceneObject& object);
// False when a CanvasGroup above is not interactable.
bool groupsInteractable(const SceneObject& object);
// False when a CanvasGroup above does not block raycasts.
bool groupsBlockRaycasts(const SceneObject& object);

}  // namespace tamago
