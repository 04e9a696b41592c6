// Folds the events between two frames into the frame's input state.
#include "engine/Input.h"

#include <algorithm>

namespace tamago {

// Folds the events into the frame's state in two passes. Presses, releases, back and the pointer
// event list start empty, while the held flag, the position and the fingers carry over, so it must
// run each frame even without events or an old press would be seen again. The first pass applies
// the events in order; the second adds presses of fingers that do not drive the pointer.
void Input::beginFrame(const std::vector<InputEvent>& events) {
    pressed_ = released_ = back_ = false;
    pointerEvents_.clear();
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                   touches_.end());
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;

    auto touch = [this](int id) -> Touch* {
        for (auto& t : touches_)
            if (t.id == id) return &t;
        return nullptr;
    };
    // A down and an up in one frame leave both pressed and released set, and held false.
    for (const auto& e : events) {
        if (e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerUp ||
            e.type == InputEvent::Type::PointerMove)
            pointerEvents_.push_back(e);
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                pressed_ = held_ = true;
                position_ = e.position;
                break;
            case InputEvent::Type::PointerUp:
                released_ = true;
                held_ = false;
                position_ = e.position;
                break;
            case InputEvent::Type::PointerMove:
                position_ = e.position;
                break;
            case InputEvent::Type::TouchDown:
                if (auto* t = touch(e.touchId))
                    *t = {e.touchId, e.position, TouchPhase::Began};
                else
                    touches_.push_back({e.touchId, e.position, TouchPhase::Began});
                break;
            case InputEvent::Type::TouchMove:
                if (auto* t = touch(e.touchId)) {
                    t->position = e.position;
                    // A finger that lands at 10,20 and moves to 12,20 before the frame is still
                    // Began, at 12,20, so its start is not lost.
                    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                }
                break;
            case InputEvent::Type::TouchUp:
                if (auto* t = touch(e.touchId)) {
                    t->position = e.position;
                    t->phase = TouchPhase::Ended;
                }
                break;
            case InputEvent::Type::Back:
                back_ = true;
                break;
        }
    }
    // Every finger that goes down is a press, also one beside the finger that drives the pointer (a
    // second thumb), at its own place. A finger held down presses only once.
    for (const auto& e : events) {
        if (e.type != InputEvent::Type::TouchDown) continue;
        // Searches the whole list, since the finger's pointer event may stand after its touch
        // event.
        const bool drivesPointer = std::any_of(events.begin(), events.end(), [&](const InputEvent& p) {
            return p.type == InputEvent::Type::PointerDown && p.touchId == e.touchId;
        });
        if (drivesPointer) continue;
        // With no pointer press this frame, the first such finger sets the position; later ones
        // find pressed_ set and leave it.
        if (!pressed_) position_ = e.position;
        pressed_ = true;
    }
}

}  // namespace tamago
