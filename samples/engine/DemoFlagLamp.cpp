// Demo flag lamp: counts rising edges of its animated flag.
#include "samples/engine/DemoFlagLamp.h"

#include "engine/Engine.h"

namespace tamago {

void DemoFlagLamp::update() {
    if (lit && !wasLit_) {
        ++timesLit;
        engine().trace().set("demo_lamp", timesLit);
    }
    wasLit_ = lit;
}

}  // namespace tamago
