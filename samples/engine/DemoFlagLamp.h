// Demo: a bool field that an animation raises for a few frames; the frame step counts how often it
// saw the flag go up and writes the count to the trace ("demo_lamp").
#pragma once

#include "engine/Component.h"

namespace tamago {

class DemoFlagLamp : public Component {
  public:
    bool lit = false;
    int timesLit = 0;

    void update() override;

  private:
    bool wasLit_ = false;
};

}  // namespace tamago
