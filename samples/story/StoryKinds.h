// Registration of the scripting samples' scene kinds: the story demo and the event demo.
#pragma once

namespace tamago {

class Registry;

void registerAdventureKinds(Registry& registry);

}  // namespace tamago
