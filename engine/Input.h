// Pointer, touch and key input as seen by one frame. The platform fills it at the start of each frame.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace tamago {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    Vec2 position;  // pixels, origin at the lower-left corner
    TouchPhase phase = TouchPhase::Began;
};

// What the platform reports between two frames.
struct InputEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, TouchDown, TouchUp, TouchMove, Back };
    Type type;
    Vec2 position;  // pixels, origin at the lower-left corner
    int touchId = 0;
};

class Input {
  public:
    // A press (or release) is reported in exactly the one frame that follows it. Every finger that goes
    // down presses, also one beside the finger that drives the pointer; the pointer's position is then
    // that finger's for the frame (unless the pointer itself was pressed in it).
    bool pointerPressed() const { return pressed_; }
    bool pointerReleased() const { return released_; }
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }
    const std::vector<Touch>& touches() const { return touches_; }
    // The frame's pointer downs, moves and ups in the order they happened (a release and a new press
    // can fall into one frame).
    const std::vector<InputEvent>& pointerEvents() const { return pointerEvents_; }
    bool backPressed() const { return back_; }

    // Called by the engine with the events gathered since the previous frame.
    void beginFrame(const std::vector<InputEvent>& events);

  private:
    bool pressed_ = false, released_ = false, held_ = false, back_ = false;
    Vec2 position_;
    std::vector<Touch> touches_;
    std::vector<InputEvent> pointerEvents_;
};

}  // namespace tamago
