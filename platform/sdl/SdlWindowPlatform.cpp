// The window, its renderer and the frame pacing.
#include "platform/sdl/SdlWindowPlatform.h"

#include <SDL.h>

namespace tamago {

std::unique_ptr<SdlWindowPlatform> SdlWindowPlatform::create(int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "no display could be opened (" + std::string(SDL_GetError()) +
                "); run it without a window with --headless (for example: tamago --headless --frames 600).";
        return nullptr;
    }
    // SDL falls back to an invisible driver when no display answers; a window nobody sees is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error =
            "no display could be opened; run it without a window with --headless (for example: tamago "
            "--headless --frames 600).";
        return nullptr;
    }
    std::unique_ptr<SdlWindowPlatform> p(new SdlWindowPlatform());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // made-up mouse events are recognised and dropped
    p->window_ = SDL_CreateWindow("Tamago", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!p->window_) {
        error = "no window could be opened (" + std::string(SDL_GetError()) +
                "); run it without a window with --headless (for example: tamago --headless --frames 600).";
        return nullptr;
    }
    p->sdlRenderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!p->sdlRenderer_) p->sdlRenderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!p->sdlRenderer_) {
        error = "no renderer could be made for the window (" + std::string(SDL_GetError()) +
                "); run it without a window with --headless.";
        return nullptr;
    }
    p->device_ = std::make_unique<SdlRenderDevice>(p->sdlRenderer_);
    p->updateSizes();
    return p;
}

SdlWindowPlatform::~SdlWindowPlatform() {
    device_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowPlatform::updateSizes() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    events_.setSizes(ww, wh, device_->width(), device_->height());
}

void SdlWindowPlatform::poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (events_.translate(e, input, app)) {
            case SdlEventTranslator::Action::ToggleFullscreen: {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                updateSizes();
                break;
            }
            case SdlEventTranslator::Action::Resized:
                updateSizes();
                break;
            case SdlEventTranslator::Action::None:
                break;
        }
    }
}

void SdlWindowPlatform::present() {
    device_->present();
}

double SdlWindowPlatform::clock() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlWindowPlatform::waitUntil(double clockSeconds) {
    // Whole milliseconds, rounded down: waking a little early only costs one more look at the clock.
    const double left = clockSeconds - clock();
    if (left > 0.001) SDL_Delay(Uint32(left * 1000.0));
}

bool isWebAddress(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("https://") || starts("http://"))) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool SdlWindowPlatform::openUrl(const std::string& url) {
    if (!isWebAddress(url)) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace tamago
