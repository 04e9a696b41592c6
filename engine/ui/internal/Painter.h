// Drawing rectangles given in screen pixels (origin bottom-left) onto a render device whose pixels
// may differ from the screen's (origin top-left).
#pragma once

#include <optional>

#include "engine/Math.h"
#include "engine/Render.h"

namespace tamago {

class Painter {
  public:
    Painter(RenderDevice& device, int screenW, int screenH);

    RenderDevice& device() const { return device_; }
    Vec2 toTarget(Vec2 screen) const { return {screen.x * kx_, (screenH_ - screen.y) * ky_}; }
    // A screen rectangle, optionally textured over the texture region `uv` (u0, v0 top-left, u1, v1).
    void rect(const RectF& screen, Color color, const Texture* texture = nullptr, RectF uv = {0, 0, 1, 1});
    // Clip to a screen rectangle, or none.
    void clip(const std::optional<RectF>& screen);

  private:
    RenderDevice& device_;
    float screenH_, kx_, ky_;
};

}  // namespace tamago
