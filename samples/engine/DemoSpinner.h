// Demo: turns its object at a steady rate; "Reverse" turns it the other way.
#pragma once

#include "engine/Component.h"

namespace tamago {

class DemoSpinner : public Component {
  public:
    float degreesPerSecond = 45;

    void update() override;
    void Reverse() { degreesPerSecond = -degreesPerSecond; }
};

}  // namespace tamago
