// Registers every component kind of the engine, the library and the game with the registry.
#pragma once

namespace tamago {
class Registry;
void registerAllKinds(Registry& registry);
}  // namespace tamago
