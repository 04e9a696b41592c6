// The desktop platform: a resizable, high-DPI aware portrait window with an SDL renderer, input from
// mouse, touch and keys, and the clock that paces the frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Platform.h"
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
    ImageCodec* imageCodec() override { return &codec_; }
    int screenWidth() const override { return device_->width(); }
    int screenHeight() const override { return device_->height(); }
    bool openUrl(const std::string& url) override;

  private:
    SdlWindowPlatform() = default;
    void updateSizes();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
    SdlImageCodec codec_;
    SdlEventTranslator events_;
};

// Only web addresses are handed to the system's opener, never files or other schemes.
bool isWebAddress(const std::string& url);

}  // namespace tamago
