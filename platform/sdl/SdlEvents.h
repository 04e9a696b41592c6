// Turns SDL events into the engine's input and app events; kept apart from the window so it can be
// exercised with made-up events.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Input.h"
#include "engine/Platform.h"

union SDL_Event;

namespace tamago {

class SdlEventTranslator {
  public:
    // Window size in SDL's (logical) coordinates and drawing size in pixels; mouse positions are
    // scaled from the first to the second, touches (0..1 of the window) to the second.
    void setSizes(int windowW, int windowH, int drawW, int drawH);

    // What the window itself must do in answer to an event.
    enum class Action { None, ToggleFullscreen, Resized, Exposed, Report };
    Action translate(const SDL_Event& event, std::vector<InputEvent>& input, std::vector<AppEvent>& app);

    bool paused() const { return paused_; }

  private:
    Vec2 fromWindow(float x, float y) const;
    Vec2 fromTouch(float nx, float ny) const;
    void setPaused(bool paused, std::vector<AppEvent>& app);

    int windowW_ = 1, windowH_ = 1, drawW_ = 1, drawH_ = 1;
    std::optional<int64_t> primaryFinger_;  // the finger that also drives the pointer
    bool mouseDown_ = false;
    bool paused_ = false;
};

}  // namespace tamago
