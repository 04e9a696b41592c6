// The canvas draw pass: every enabled canvas by sort order, each tree in hierarchy order.
#pragma once

#include "platform/engine/Render.h"

namespace tamago {

class TextCache;
class UIText;
class Painter;
struct UiVisit;

class CanvasPass : public DrawPass {
  public:
    explicit CanvasPass(TextCache& texts) : texts_(texts) {}
    int order() const override { return draw_order::kCanvas; }
    void draw(Engine& engine, RenderDevice* device) override;

  private:
    void drawText(Engine& engine, Painter& painter, const UIText& text, const UiVisit& v, float alpha);
    TextCache& texts_;
};

}  // namespace tamago
