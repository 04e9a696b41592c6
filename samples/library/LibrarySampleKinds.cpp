// Registration of the library demo's kinds.
#include "samples/library/LibrarySampleKinds.h"

#include "engine/Registry.h"
#include "samples/library/QabLibDemo.h"

namespace tamago {

void registerLibrarySampleKinds(Registry& registry) {
    registry.add<QabLibDemo>("QabLibDemo")
        .field("primitives", &QabLibDemo::primitives)
        .field("chicks", &QabLibDemo::chicks);
}

}  // namespace tamago
