// Demo: captures the finished frame (at a given frame, or when "Capture" is called) and shows it as a
// thumbnail on a sprite renderer of `thumbnailHeight` world units.
#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace tamago {

class SpriteRenderer;

class DemoCapture : public Component {
  public:
    Ref<SpriteRenderer> thumbnail;
    float thumbnailHeight = 2.4f;
    int atFrame = 20;  // frames after start; 0: only on request

    void update() override;
    void Capture();

  private:
    Routine captureAfterFrame();
    int frames_ = 0;
    RoutineHandle running_;
};

}  // namespace tamago
