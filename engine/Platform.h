// The interface a backend (desktop window, headless runner, a future phone build) offers the engine.
#pragma once

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace tamago {

class RenderDevice;
class ImageCodec;

// Things that happen to the app as a whole between two frames.
enum class AppEvent { Pause, Resume, Quit };

class Platform {
  public:
    virtual ~Platform() = default;

    // Gathers input and app events since the last frame (step 1 of the frame).
    virtual void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) = 0;
    // Shows the frame just drawn (step 12). It never waits: pacing is the clock's business below.
    virtual void present() = 0;

    // Every frame advances the clocks by the same 1 / target frame rate seconds, on every platform, so
    // a windowed session and its headless replay step alike. A paced platform (a window, a browser
    // tab) says when frames fall due: `clock()` reads monotonic seconds and `waitUntil` sleeps (or
    // waits for the display) until that reading. An unpaced one (headless, tests) runs every frame
    // at once.
    virtual bool paced() const { return false; }
    virtual double clock() { return 0; }
    virtual void waitUntil(double /*clockSeconds*/) {}

    virtual RenderDevice* renderer() = 0;  // none when nothing is drawn
    virtual ImageCodec* imageCodec() = 0;  // none when pictures cannot be decoded

    // Screen size in pixels and the safe area (pixels, origin bottom-left).
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual RectF safeArea() const { return {0, 0, float(screenWidth()), float(screenHeight())}; }

    // Opens a web address in the user's browser; answers false when nothing could open it.
    virtual bool openUrl(const std::string& url) = 0;
};

}  // namespace tamago
