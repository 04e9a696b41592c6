// The immediate-mode pass: draws the Gui list the components filled in onGui, then clears it; and
// the installation of the immediate-mode area.
#pragma once

#include <memory>

#include "engine/Render.h"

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

// Owns the Gui list (service Gui) and its pass while alive.
class GuiRuntime;
struct GuiRuntimeDeleter {
    void operator()(GuiRuntime*) const;
};
using GuiHandle = std::unique_ptr<GuiRuntime, GuiRuntimeDeleter>;

// Installs the immediate-mode list and its pass. Labels use the UI's text cache when the UI is installed
// (install it first, so canvases and labels share one cache), a cache of their own otherwise.
// Keep the handle for as long as the engine runs.
GuiHandle installGui(Engine& engine);

}  // namespace tamago
