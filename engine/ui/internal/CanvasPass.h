// The canvas draw pass: every enabled canvas by sort order, each tree in hierarchy order.
#pragma once

#include "engine/Render.h"
#include "engine/internal/KindOrder.h"
#include "engine/ui/Canvas.h"

namespace tamago {

class TextCache;
class UIText;
class Painter;
struct UiVisit;

class CanvasPass : public DrawPass {
  public:
    explicit CanvasPass(TextCache& texts) : texts_(texts), cover_(*this) {}
    int order() const override { return draw_order::kCanvas; }
    void draw(Engine& engine, RenderDevice* device) override;

    // Runs before the world: the last canvas holding an opaque plain image over the whole screen (a
    // logo's backdrop) hides the world and every canvas before it, which then only decode, one
    // picture a frame, what they will show once it lifts.
    DrawPass& coverPass() { return cover_; }

  private:
    class CoverPass : public DrawPass {
      public:
        explicit CoverPass(CanvasPass& canvases) : canvases_(canvases) {}
        int order() const override { return draw_order::kCover; }
        void draw(Engine& engine, RenderDevice* device) override;

      private:
        CanvasPass& canvases_;
    };

    void drawText(Engine& engine, Painter& painter, const UIText& text, const UiVisit& v, float alpha);
    struct BySortOrder {
        int operator()(const Canvas& c) const { return c.sortOrder; }
    };
    TextCache& texts_;
    KindOrder<Canvas, BySortOrder> canvases_;
    CoverPass cover_;
    const Canvas* coveringCanvas_ = nullptr;  // this frame's, or none
};

}  // namespace tamago
