// What the continue window needs of the egg it drops: release it, and hear when it has landed. The
// round's falling-egg component implements it, so the window does not depend on the round.
#pragma once

#include <functional>

namespace tamago {

class FallingEgg {
  public:
    virtual ~FallingEgg() = default;
    // Starts the fall from the egg's current local position.
    virtual void SetPos() = 0;
    // Called, in the order added, a second after the egg has landed.
    virtual void AddCallback(std::function<void()> call) = 0;
};

}  // namespace tamago
