// The UI area's entry points: its component kinds and its systems and draw passes.
#pragma once

#include <memory>

#include "engine/ui/Font.h"

namespace tamago {

class Engine;
class Registry;

void registerUiKinds(Registry& registry);

// Owns the event system, the canvas pass and the text cache while alive.
class UiRuntime;
struct UiRuntimeDeleter {
    void operator()(UiRuntime*) const;
};
using UiHandle = std::unique_ptr<UiRuntime, UiRuntimeDeleter>;

// Installs them into the engine (services: EventSystem, FontService when given, TextCache). The
// immediate-mode list (onGui) is the gui area's: installGui. Keep the handle for as long as the engine
// runs, and destroy it after the areas installed after it.
UiHandle installUi(Engine& engine, std::unique_ptr<FontService> fonts = nullptr);

}  // namespace tamago
