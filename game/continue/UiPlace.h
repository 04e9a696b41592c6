// Local (x, y) of an object as the window's code reads it: the anchored position of a UI object,
// the transform's local position otherwise.
#pragma once

#include "engine/SceneObject.h"

namespace tamago {

inline Vec2 localXY(const SceneObject& object) {
    if (const RectTransform* r = object.rectIfAny()) return r->anchoredPosition;
    const Vec3 p = object.localPosition();
    return {p.x, p.y};
}

inline void setLocalXY(SceneObject& object, Vec2 xy) {
    if (object.hasRect()) {
        object.rect().anchoredPosition = xy;
        return;
    }
    const Vec3 p = object.localPosition();
    object.setLocalPosition({xy.x, xy.y, p.z});
}

}  // namespace tamago
