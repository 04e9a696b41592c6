// Registration of the story demo's scene kinds.
#pragma once

namespace tamago {

class Registry;

void registerAdventureKinds(Registry& registry);

}  // namespace tamago
