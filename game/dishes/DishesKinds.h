// Registers the dish area's component kinds with the registry.
#pragma once

#include "platform/engine/Registry.h"

namespace tamago {
void registerDishesKinds(Registry& registry);
}
