// The desktop platform: a resizable, high-DPI aware portrait window with an SDL renderer, input from
// mouse, touch and keys, and the clock that paces the frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/InputScript.h"
#include "engine/Platform.h"
#include "platform/sdl/RetainedRenderDevice.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"

struct SDL_Window;
struct SDL_Renderer;

namespace tamago {

class SdlWindowPlatform : public Platform {
  public:
    // None, with `error` set to one sentence, when there is no display or no window can be made.
    static std::unique_ptr<SdlWindowPlatform> create(int width, int height, std::string& error);
    ~SdlWindowPlatform() override;

    void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) override;
    void present() override;
    bool paced() const override { return true; }
    double clock() override;
    void waitUntil(double clockSeconds) override;
    RenderDevice* renderer() override { return device_.get(); }
    // The window's recording device, and whether it draws through SDL's software renderer.
    RetainedRenderDevice& retained() { return *device_; }
    bool software() const { return software_; }
    ImageCodec* imageCodec() override { return &codec_; }
    int screenWidth() const override { return device_->width(); }
    int screenHeight() const override { return device_->height(); }
    bool openUrl(const std::string& url) override;

    // The window's size in SDL's (logical) coordinates; the engine's pixels may be more (high DPI).
    int windowWidth() const;
    int windowHeight() const;
    // More words for the once-a-second stats line TAMAGO_WINDOW_STATS names (what the caches hold).
    std::function<std::string()> statsNote;
    size_t prescaledKept() const { return sdlDevice_ ? sdlDevice_->prescaledCount() : 0; }
    // F12 asks for a bug report; answers whether it was pressed since the last call.
    bool takeReportRequest() {
        const bool asked = reportAsked_;
        reportAsked_ = false;
        return asked;
    }

    // Tests only: SDL events made from a script are pushed into SDL's queue at the start of the frames
    // the script names, so that a windowed session can be played without a person. `f12Frames` press
    // F12 (which scripts cannot name).
    void pushTestEvents(InputScript script, std::vector<uint64_t> f12Frames) {
        testEvents_ = std::move(script);
        testF12_ = std::move(f12Frames);
    }

  private:
    void pushDueTestEvents();

    SdlWindowPlatform() = default;
    void updateSizes();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    bool software_ = false;
    std::unique_ptr<SdlRenderDevice> sdlDevice_;
    std::unique_ptr<RetainedRenderDevice> device_;
    uint64_t presents_ = 0;
    SdlImageCodec codec_;
    SdlEventTranslator events_;
    bool reportAsked_ = false;
    InputScript testEvents_;
    std::vector<uint64_t> testF12_;
    size_t testNext_ = 0;
    uint64_t polls_ = 0;
};

// The renderer for a window: with `accelerated`, SDL's accelerated renderer with vsync; otherwise SDL's
// software renderer drawing straight into the window. None (SDL_GetError says why) when it cannot be made.
SDL_Renderer* createWindowRenderer(SDL_Window* window, bool accelerated);
// Whether SDL's accelerated renderer draws on a GPU here. Under a display without one (Xvfb, a remote
// session) it is OpenGL over a software rasterizer, slower than SDL's own software renderer for these
// copies and some 75 MB of code and threads that stay loaded once opened. Without a GPU device node
// (/dev/dri) the answer is no at once; otherwise it is found in a short-lived child process (a few
// tenths of a second), so a rasterizer found there never loads into this one. Honours a renderer named
// by SDL_RENDER_DRIVER.
bool acceleratedRendererIsHardware();

// Only web addresses are handed to the system's opener, never files or other schemes.
bool isWebAddress(const std::string& url);

}  // namespace tamago
