// Feeds the scripted events of each frame.
#include "platform/engine/HeadlessPlatform.h"

namespace tamago {

// Plays a script of input and application events back to the engine, one frame per poll. Each call
// advances the frame counter and then appends the events that have come due, in script order, to
// the input list or the app list. The position in the script is kept between calls, so an event is
// handed out once.
void HeadlessPlatform::poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) {
    ++frame_;
    // The test is <= and not ==, so an event whose frame has already gone by is still delivered.
    // It relies on the events being in frame order, since a later one in front would hold back
    // those behind it.
    for (; next_ < script_.events.size() && script_.events[next_].frame <= frame_; ++next_) {
        // With a window 800 high, a script y of 100 becomes 700.
        const ScriptEvent& e = script_.events[next_];
        // The engine counts from the bottom.
        const Vec2 pos{static_cast<float>(e.x), static_cast<float>(double(height_) - e.y)};
        switch (e.kind) {
            case ScriptEvent::Kind::Press:
                input.push_back({InputEvent::Type::PointerDown, pos});
                break;
            case ScriptEvent::Kind::Release:
                input.push_back({InputEvent::Type::PointerUp, pos});
                break;
            case ScriptEvent::Kind::Move:
                input.push_back({InputEvent::Type::PointerMove, pos});
                break;
            case ScriptEvent::Kind::Back:
                input.push_back({InputEvent::Type::Back, {}});
                break;
            case ScriptEvent::Kind::Background:
                app.push_back(AppEvent::Pause);
                break;
            case ScriptEvent::Kind::Foreground:
                app.push_back(AppEvent::Resume);
                break;
            case ScriptEvent::Kind::Quit:
                app.push_back(AppEvent::Quit);
                break;
            case ScriptEvent::Kind::TouchDown:
                input.push_back({InputEvent::Type::TouchDown, pos, e.touchId});
                break;
            case ScriptEvent::Kind::TouchMove:
                input.push_back({InputEvent::Type::TouchMove, pos, e.touchId});
                break;
            case ScriptEvent::Kind::TouchUp:
                input.push_back({InputEvent::Type::TouchUp, pos, e.touchId});
                break;
        }
    }
}

}  // namespace tamago
