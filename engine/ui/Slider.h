// A horizontal UI slider from 0 to 1: the fill and the handle follow the value, a drag sets it.
#pragma once

#include <vector>

#include "engine/Handle.h"
#include "engine/KindInfo.h"
#include "engine/ui/EventSystem.h"

namespace tamago {

// Kind "Slider". Children laid out by value: `fillRect` gets anchorMax.x = value; `handleRect`
// gets anchorMin.x = anchorMax.x = value. onValueChanged runs only when the value changes;
// a Float-argument operation receives the new value.
class Slider : public Component, public PointerDownHandler, public DragHandler {
  public:
    float value = 0;
    bool interactable = true;
    Ref<SceneObject> fillRect;
    Ref<SceneObject> handleRect;
    std::vector<OpCall> onValueChanged;

    // Clamps to 0..1; calls onValueChanged when it differs.
    void setValue(float v);
    void SetValue(float v) { setValue(v); }
    bool isInteractable() const;

    void start() override { layoutParts(); }
    void lateUpdate() override { layoutParts(); }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    bool usesDragThreshold() const override { return false; }

  private:
    void layoutParts();
    void setFromScreen(Vec2 p);
};

}  // namespace tamago
