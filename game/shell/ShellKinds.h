// Registers the app shell's component kinds with the registry.
#pragma once

#include "engine/Registry.h"

namespace tamago {
void registerShellKinds(Registry& registry);
}
