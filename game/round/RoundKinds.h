// Registers the round's component kinds (and its continue window's) with the registry.
#pragma once

#include "engine/Registry.h"

namespace tamago {
void registerRoundKinds(Registry& registry);
}
