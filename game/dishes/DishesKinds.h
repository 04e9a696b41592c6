// Registers the dish area's component kinds with the registry.
#pragma once

#include "engine/Registry.h"

namespace tamago {
void registerDishesKinds(Registry& registry);
}
