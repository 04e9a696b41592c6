// Building the immediate-mode draw list.
#include "engine/gui/Gui.h"

#include <cmath>

#include "engine/Engine.h"

namespace tamago {

// Turns shapes into self-contained commands, each with its own vertices and indices or its label
// text, appended to one list in call order. Rectangles, lines and textures all reduce to quad,
// while triangle and label build their command directly. Where pixels and normalised units meet,
// the attached engine's screen size is the scale, or 1 by 1 without an engine.
void Gui::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color, std::shared_ptr<Texture> texture, Vec2 uvA,
               Vec2 uvB, Vec2 uvC, Vec2 uvD) {
    Command cmd;
    cmd.vertices = {{a, color, uvA}, {b, color, uvB}, {c, color, uvC}, {d, color, uvD}};
    cmd.indices = {0, 1, 2, 0, 2, 3};
    cmd.texture = std::move(texture);
    commands_.push_back(std::move(cmd));
}

void Gui::rect(RectF r, Color color) {
    quad({r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}, color);
}

void Gui::triangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
    Command cmd;
    cmd.vertices = {{a, color, {}}, {b, color, {}}, {c, color, {}}};
    cmd.indices = {0, 1, 2};
    commands_.push_back(std::move(cmd));
}

void Gui::line(Vec2 a, Vec2 b, Color color, float widthPx) {
    const float sw = engine_ ? float(engine_->screenWidth()) : 1,
                sh = engine_ ? float(engine_->screenHeight()) : 1;
    // The thickness is in pixels, so the side step is worked out in pixel space.
    const float dx = (b.x - a.x) * sw, dy = (b.y - a.y) * sh, len = std::hypot(dx, dy);
    // Coinciding end points give no direction, and the division by len below would fail.
    if (len <= 0) return;
    const float half = (widthPx > 0 ? widthPx : 1) / 2;
    const Vec2 n{-dy / len * half / sw, dx / len * half / sh};
    quad(a + n, b + n, b - n, a - n, color);
}

void Gui::texture(RectF px, std::shared_ptr<Texture> tex, Color tint) {
    const float sw = engine_ ? float(engine_->screenWidth()) : 1,
                sh = engine_ ? float(engine_->screenHeight()) : 1;
    const float x0 = px.x / sw, x1 = (px.x + px.w) / sw, yTop = 1 - px.y / sh,
                yBottom = 1 - (px.y + px.h) / sh;
    // Corners start at the bottom-left to match quad's default uvs, which put v = 1 at the bottom.
    quad({x0, yBottom}, {x1, yBottom}, {x1, yTop}, {x0, yTop}, tint, std::move(tex));
}

void Gui::label(RectF px, std::string text, GuiStyle style) {
    if (text.empty()) return;
    Command cmd;
    cmd.type = Command::Type::Label;
    cmd.pixels = px;
    cmd.text = std::move(text);
    cmd.style = style;
    commands_.push_back(std::move(cmd));
}

Vec2 Gui::measure(const std::string& text, const GuiStyle& style) const {
    FontService* fonts = engine_ ? engine_->service<FontService>() : nullptr;
    if (!fonts || text.empty()) return {};
    TextLayoutRequest req;
    req.text = text;
    req.size = style.fontSize;
    req.face = fontFaceFor(engine_->language());
    return fonts->measure(req);
}

}  // namespace tamago
