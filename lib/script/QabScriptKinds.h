// Registration of the scripting layer's scene kinds (the event demo).
#pragma once

namespace tamago {

class Registry;

void registerQabScriptKinds(Registry& registry);

}  // namespace tamago
