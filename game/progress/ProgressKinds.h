// Registers the progress store's component kinds with the registry.
#pragma once

#include "engine/Registry.h"

namespace tamago {
void registerProgressKinds(Registry& registry);
}
