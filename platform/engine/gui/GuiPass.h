// The immediate-mode pass: draws the Gui list the components filled in onGui, then clears it.
#pragma once

#include "platform/engine/Render.h"

namespace tamago {

class Gui;
class TextCache;

class GuiPass : public DrawPass {
  public:
    GuiPass(Gui& gui, TextCache& texts) : gui_(gui), texts_(texts) {}
    int order() const override { return draw_order::kImmediate; }
    void draw(Engine& engine, RenderDevice* device) override;

  private:
    Gui& gui_;
    TextCache& texts_;
};

}  // namespace tamago
