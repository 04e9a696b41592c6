// Normalised draw-list coordinates to device pixels; labels through the text cache.
#include "engine/gui/GuiPass.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/gui/Gui.h"
#include "engine/ui/Font.h"
#include "engine/ui/internal/Painter.h"

namespace tamago {

void GuiPass::draw(Engine& engine, RenderDevice* device) {
    if (device) {
        const float dw = float(device->width()), dh = float(device->height());
        const int sw = engine.screenWidth(), sh = engine.screenHeight();
        Painter painter(*device, sw, sh);
        device->setClip(std::nullopt);
        for (const Gui::Command& cmd : gui_.commands()) {
            if (cmd.type == Gui::Command::Type::Triangles) {
                std::vector<Vertex> v = cmd.vertices;
                // Normalised coordinates lose a few ulps on the way back; a corner meant to sit on a pixel
                // edge must land on it, or a backend that truncates rectangles drops a row.
                auto snap = [](float p) {
                    const float r = std::round(p);
                    return std::abs(p - r) < 1e-3f ? r : p;
                };
                for (Vertex& x : v) x.position = {snap(x.position.x * dw), snap((1 - x.position.y) * dh)};
                device->drawTriangles(cmd.texture.get(), v, cmd.indices);
                continue;
            }
            TextLayoutRequest req;
            req.text = cmd.text;
            req.size = cmd.style.fontSize;
            req.face = fontFaceFor(engine.language());
            req.wrapWidth = cmd.style.wrap ? std::max(1, int(cmd.pixels.w)) : 0;
            req.align = cmd.style.align;
            const TextCache::Entry* e = texts_.get(engine, req);
            if (!e) continue;
            const RectF& r = cmd.pixels;
            float x = r.x;
            if (cmd.style.align == LineAlign::Center)
                x += (r.w - e->width) / 2;
            else if (cmd.style.align == LineAlign::Right)
                x += r.w - e->width;
            // Label rectangles count from the top-left; the painter from the bottom-left.
            const float y = float(sh) - r.y - float(e->height);
            painter.rect({std::round(x), std::round(y), float(e->width), float(e->height)}, cmd.style.color,
                         e->texture.get());
        }
    }
    gui_.clear();
}

class GuiRuntime {
  public:
    explicit GuiRuntime(Engine& engine)
        : engine_(engine),
          ownTexts_(engine.service<TextCache>() ? nullptr : std::make_unique<TextCache>()),
          pass_(gui_, ownTexts_ ? *ownTexts_ : *engine.service<TextCache>()) {
        gui_.attach(&engine);
        engine.addDrawPass(&pass_);
        engine.setService<Gui>(&gui_);
    }
    ~GuiRuntime() {
        engine_.removeDrawPass(&pass_);
        engine_.setService<Gui>(nullptr);
    }

  private:
    Engine& engine_;
    std::unique_ptr<TextCache> ownTexts_;
    Gui gui_;
    GuiPass pass_;
};

void GuiRuntimeDeleter::operator()(GuiRuntime* r) const {
    delete r;
}

GuiHandle installGui(Engine& engine) {
    return GuiHandle(new GuiRuntime(engine));
}

}  // namespace tamago
