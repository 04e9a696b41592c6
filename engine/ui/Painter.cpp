// Screen rectangles to device triangles.
#include "engine/ui/internal/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tamago {

// The factors are device pixels per screen pixel: a 540 pixel wide device showing a 1080 pixel
// wide screen gives kx_ = 0.5. A screen size of zero or less falls back to 1, so nothing divides
// by it.
Painter::Painter(RenderDevice& device, int screenW, int screenH)
    : device_(device),
      screenH_(float(screenH)),
      kx_(screenW > 0 ? float(device.width()) / screenW : 1),
      ky_(screenH > 0 ? float(device.height()) / screenH : 1) {}

void Painter::rect(const RectF& r, Color color, const Texture* texture, RectF uv) {
    if (r.w <= 0 || r.h <= 0 || color.a <= 0) return;
    // toTarget flips y, so the rectangle's upper edge, r.y + r.h, becomes the smaller y on the
    // device.
    const Vec2 tl = toTarget({r.x, r.y + r.h}), br = toTarget({r.x + r.w, r.y});
    const std::array<Vertex, 4> v{{{{tl.x, tl.y}, color, {uv.x, uv.y}},
                                   {{br.x, tl.y}, color, {uv.x + uv.w, uv.y}},
                                   {{br.x, br.y}, color, {uv.x + uv.w, uv.y + uv.h}},
                                   {{tl.x, br.y}, color, {uv.x, uv.y + uv.h}}}};
    static constexpr std::array<int, 6> idx{0, 1, 2, 0, 2, 3};
    device_.drawTriangles(texture, v, idx);
}

void Painter::clip(const std::optional<RectF>& screen) {
    if (!screen) {
        device_.setClip(std::nullopt);
        return;
    }
    const Vec2 tl = toTarget({screen->x, screen->y + screen->h}),
               br = toTarget({screen->x + screen->w, screen->y});
    // Rounds outward so partly covered edge pixels stay visible: a span from 10.4 to 20.2 starts
    // at 10 and is 11 wide.
    const int x0 = int(std::floor(tl.x)), y0 = int(std::floor(tl.y));
    device_.setClip(
        RectI{x0, y0, std::max(0, int(std::ceil(br.x)) - x0), std::max(0, int(std::ceil(br.y)) - y0)});
}

}  // namespace tamago
