// Registration of the library core's scene kinds (the host and the library demo).
#pragma once

namespace tamago {

class Registry;

void registerQabCoreKinds(Registry& registry);

}  // namespace tamago
