// Registers every component kind of the engine, the library and the game with the registry.
#pragma once

#include "platform/engine/Registry.h"

namespace tamago {
void registerAllKinds(Registry& registry);
}
