// The library core's kinds, fields and operations, one line each.
#include "lib/core/QabCoreKinds.h"

#include "engine/Registry.h"
#include "lib/core/QabLib_Host.h"

namespace tamago {

void registerQabCoreKinds(Registry& registry) {
    registry.add<QabLib_Host>("QabLib_Host")
        .field("baseWidth", &QabLib_Host::baseWidth)
        .field("baseHeight", &QabLib_Host::baseHeight)
        .field("debugRects", &QabLib_Host::debugRects)
        .field("blindMargins", &QabLib_Host::blindMargins)
        .op("SetDebugRects", &QabLib_Host::SetDebugRects);
}

}  // namespace tamago
