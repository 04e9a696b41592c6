// Registers the title screen's component kinds with the registry.
#pragma once

#include "engine/Registry.h"

namespace tamago {
void registerTitleKinds(Registry& registry);
}
