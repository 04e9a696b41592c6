// Registers the ads manager and the second network's placeholder with the registry.
#pragma once

#include "engine/Registry.h"

namespace tamago {
void registerAdsManagerKinds(Registry& registry);
}
