// Registers the app shell's component kinds with the registry.
#pragma once

#include "platform/engine/Registry.h"

namespace tamago {
void registerShellKinds(Registry& registry);
}
