// The scripting layer's kinds, fields and operations, one line each.
#include "lib/script/QabScriptKinds.h"

#include "lib/script/QabLib_EventDemo.h"
#include "platform/engine/Registry.h"

namespace tamago {

void registerQabScriptKinds(Registry& registry) {
    registry.add<QabLib_EventDemo>("QabLib_EventDemo")
        .field("script", &QabLib_EventDemo::script)
        .field("firstEventer", &QabLib_EventDemo::firstEventer)
        .field("talkSpeed", &QabLib_EventDemo::talkSpeed);
}

}  // namespace tamago
