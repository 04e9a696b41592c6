// The library demo's kinds, registered by the program with one call.
#pragma once

namespace tamago {

class Registry;

void registerLibrarySampleKinds(Registry& registry);

}  // namespace tamago
