// The UI area's entry points: its component kinds and its systems and draw passes.
#pragma once

#include <memory>

#include "platform/engine/ui/Font.h"

namespace tamago {

class Engine;
class Registry;

void registerUiKinds(Registry& registry);

// Owns the event system, the canvas pass, the immediate-mode pass and the text cache while alive.
class UiRuntime;
struct UiRuntimeDeleter {
    void operator()(UiRuntime*) const;
};
using UiHandle = std::unique_ptr<UiRuntime, UiRuntimeDeleter>;

// Installs them into the engine (services: EventSystem, Gui, FontService when given, TextCache).
// Keep the handle for as long as the engine runs.
UiHandle installUi(Engine& engine, std::unique_ptr<FontService> fonts = nullptr);

}  // namespace tamago
