// The window, its renderer and the frame pacing.
#include "platform/sdl/SdlWindowPlatform.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
// Set where fork() and waitpid() can be used for the probe; Emscripten also defines __unix__ but
// cannot fork a process.
#define TAMAGO_PROBE_RENDERER 1
#endif

namespace tamago {

namespace {

#ifdef TAMAGO_PROBE_RENDERER
// In the child: 0 when SDL's accelerated renderer runs on a GPU, 1 when it is a software rasterizer,
// 2 when there is none.
int probeAcceleratedRenderer() {
    // No path here frees its window or renderer: the child leaves through _exit() as soon as this
    // returns, and the system takes everything back.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    if (!w) return 2;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (!r) return 2;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    // Only an OpenGL renderer can be asked for its rasterizer below. The prefix also matches
    // "opengles2"; any other accelerated driver counts as a GPU.
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return 0;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    // Creating the renderer made its OpenGL context current, which glGetString needs. Looking it
    // up through SDL spares the program from linking to OpenGL.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return 2;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "swrast"})
        if (std::strstr(name, soft)) return 1;
    return 0;
}
#endif

}  // namespace

// Tells whether the window should try an accelerated renderer. A driver named in the environment
// settles it without a probe; otherwise a forked child loads the OpenGL driver, so a crash or hang
// there cannot take this process down. Every doubtful outcome gives false, which leads to the
// software renderer.
bool acceleratedRendererIsHardware() {
    if (const char* named = SDL_getenv("SDL_RENDER_DRIVER"); named && *named)
        return std::strcmp(named, "software") != 0;
#ifdef TAMAGO_PROBE_RENDERER
    // No GPU device node: OpenGL could only be a software rasterizer, so it is not even asked.
    std::error_code ec;
    if (!std::filesystem::exists("/dev/dri", ec)) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(probeAcceleratedRenderer());
    // A driver that hangs costs a few seconds at most, and the software renderer.
    int status = 0;
    // 300 looks, 10 ms apart, give the child about three seconds. WNOHANG keeps each look from
    // blocking, so the limit holds even when the driver never returns.
    for (int waited = 0; waited < 300; ++waited) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        // Only a normal exit with 0 means a GPU. Codes 1 and 2, and a child ended by a signal, all
        // give false.
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    // This wait blocks, but only until the kill takes effect; without it the dead child would stay
    // behind as a zombie.
    waitpid(child, &status, 0);
    return false;
#else
    return true;  // the browser and other systems: their accelerated renderer is the one to use
#endif
}

SDL_Renderer* createWindowRenderer(SDL_Window* window, bool accelerated) {
    if (accelerated)
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Drawing into the window's own pixels; left to itself SDL would first open OpenGL to see whether
    // it should draw through a texture instead. A system with no such pixels (Wayland) gets that way.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The hint must be set before this call, since SDL reads it while setting up the window's
    // surface. If that fails, the hint is reset and SDL chooses its own way.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return r;
}

// Builds the platform in dependency order: video, window, SDL renderer, SdlRenderDevice, then the
// retained device on top. Returns null with `error` filled in when a step fails; an accelerated
// renderer that cannot be made is no failure, as the software one is tried next.
std::unique_ptr<SdlWindowPlatform> SdlWindowPlatform::create(int width, int height, std::string& error) {
    // Asked before this process opens the display: the child must not inherit a connection to it.
    const bool hardware = acceleratedRendererIsHardware();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "no display could be opened (" + std::string(SDL_GetError()) +
                "); run it without a window with --headless (for example: tamago --headless --frames 600).";
        return nullptr;
    }
    // SDL falls back to an invisible driver when no display answers; a window nobody sees is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An invisible driver is accepted when SDL_VIDEODRIVER names one, so SDL_VIDEODRIVER=dummy
    // still gets its window. No platform object exists yet, so the subsystems are shut down by
    // hand.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error =
            "no display could be opened; run it without a window with --headless (for example: tamago "
            "--headless --frames 600).";
        return nullptr;
    }
    // From here on the destructor undoes whatever was made, including SDL_InitSubSystem, so the
    // later failures just return. Each fills `error` first, before that cleanup can change SDL's
    // own error text.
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
    if (hardware) p->sdlRenderer_ = createWindowRenderer(p->window_, true);
    if (!p->sdlRenderer_) p->sdlRenderer_ = createWindowRenderer(p->window_, false);
    if (!p->sdlRenderer_) {
        error = "no renderer could be made for the window (" + std::string(SDL_GetError()) +
                "); run it without a window with --headless.";
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(p->sdlRenderer_, &info);
    // Asked of the renderer actually made, not taken from `hardware`: the accelerated attempt may
    // have fallen back to software.
    p->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    p->sdlDevice_ = std::make_unique<SdlRenderDevice>(p->sdlRenderer_);
    p->sdlDevice_->setWindowShortcuts(true);
    // SDL's software renderer draws into the window's pixels, which keep the last frame: a frame that
    // changed in one place is redrawn and shown there only.
    SDL_Window* window = p->window_;
    SDL_Renderer* renderer = p->sdlRenderer_;
    // Holds plain copies of the two pointers, so it must not be called once the window or renderer
    // is destroyed. SDL queues drawing commands; without the flush the window would be shown
    // pixels not yet drawn.
    auto showRect = [window, renderer](const RectI& r) {
        SDL_RenderFlush(renderer);
        const SDL_Rect rect{r.x, r.y, r.w, r.h};
        SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    };
    p->device_ = std::make_unique<RetainedRenderDevice>(
        *p->sdlDevice_, p->software_,
        p->software_ ? std::function<void(const RectI&)>(showRect) : std::function<void(const RectI&)>());
    p->updateSizes();
    return p;
}

// Reverse order of creation: device_ refers to *sdlDevice_, whose destructor still destroys
// prescaled textures through the SDL renderer, and that renderer draws into the window.
SdlWindowPlatform::~SdlWindowPlatform() {
    device_.reset();
    sdlDevice_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowPlatform::updateSizes() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Window units and renderer pixels differ on a high-DPI display: an 800 x 600 window may have
    // a 1600 x 1200 output. The translator gets both.
    events_.setSizes(ww, wh, device_->width(), device_->height());
}

int SdlWindowPlatform::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int SdlWindowPlatform::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

// Turns scripted events that are due into SDL events on the real queue, so they take the same path
// through the translator as a user's input.
void SdlWindowPlatform::pushDueTestEvents() {
    ++polls_;
    // Script positions are in screen units, SDL's mouse events in window units. With a window 800
    // wide and a screen 1600 wide, sx is 0.5 and a press at 300 is sent at 150.
    const float sx = float(windowWidth()) / float(screenWidth()),
                sy = float(windowHeight()) / float(screenHeight());
    auto key = [](SDL_Keycode sym) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = sym;
        SDL_PushEvent(&k);
        k.type = SDL_KEYUP;
        SDL_PushEvent(&k);
    };
    for (uint64_t f : testF12_)
        if (f == polls_) key(SDLK_F12);
    // Stops at the first event not yet due, so the list has to be in frame order; an early event
    // behind a later one would wait for it.
    for (; testNext_ < testEvents_.events.size() && testEvents_.events[testNext_].frame <= polls_;
         ++testNext_) {
        const ScriptEvent& s = testEvents_.events[testNext_];
        SDL_Event e{};
        using K = ScriptEvent::Kind;
        switch (s.kind) {
            case K::Press:
            case K::Release:
                e.type = s.kind == K::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = int(std::lround(s.x * sx));
                e.button.y = int(std::lround(s.y * sy));
                break;
            case K::Move:
                e.type = SDL_MOUSEMOTION;
                e.motion.x = int(std::lround(s.x * sx));
                e.motion.y = int(std::lround(s.y * sy));
                break;
            case K::TouchDown:
            case K::TouchMove:
            case K::TouchUp:
                e.type = s.kind == K::TouchDown ? SDL_FINGERDOWN
                         : s.kind == K::TouchUp ? SDL_FINGERUP
                                                : SDL_FINGERMOTION;
                e.tfinger.fingerId = s.touchId;
                // SDL gives finger positions as fractions of the window, so x 300 on a screen 1600
                // wide becomes 0.1875.
                e.tfinger.x = float(s.x / screenWidth());
                e.tfinger.y = float(s.y / screenHeight());
                break;
            case K::Back:
                key(SDLK_ESCAPE);
                // key() has already pushed both events; continuing skips the push of the empty `e`
                // below but still advances testNext_.
                continue;
            case K::Background:
            case K::Foreground:
                e.type = SDL_WINDOWEVENT;
                e.window.event =
                    s.kind == K::Background ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
                break;
            case K::Quit:
                e.type = SDL_QUIT;
                break;
        }
        SDL_PushEvent(&e);
    }
}

void SdlWindowPlatform::poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) {
    // Test events go in before the queue is drained, so they are handled in this same poll. The
    // poll counter advances only while a test script or F12 list is set.
    if (!testEvents_.events.empty() || !testF12_.empty()) pushDueTestEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (events_.translate(e, input, app)) {
            case SdlEventTranslator::Action::Report:
                reportAsked_ = true;
                break;
            case SdlEventTranslator::Action::ToggleFullscreen: {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                // The sizes come first, so later events in this same loop are already mapped to
                // the new window. The retained frame no longer fits it and is marked stale.
                updateSizes();
                device_->invalidate();
                break;
            }
            case SdlEventTranslator::Action::Resized:
                updateSizes();
                device_->invalidate();
                break;
            case SdlEventTranslator::Action::Exposed:
                // The size is unchanged and only the shown pixels may be lost, so redrawing is
                // enough.
                device_->invalidate();
                break;
            case SdlEventTranslator::Action::None:
                break;
        }
    }
}

void SdlWindowPlatform::present() {
    device_->present();
    // bench/window_cost.sh reads how many textures the window makes: one line a second of presents.
    if (++presents_ % 60 == 0)
        if (const char* stats = SDL_getenv("TAMAGO_WINDOW_STATS"); stats && *stats)
            if (std::FILE* f = std::fopen(stats, "a")) {
                // The joined note is a temporary that lives until the whole fprintf call ends, so
                // its c_str() stays valid there.
                std::fprintf(f, "presents %llu textures %llu prescaled %llu%s\n",
                             (unsigned long long)presents_, (unsigned long long)sdlDevice_->texturesMade(),
                             (unsigned long long)sdlDevice_->prescaledMade(),
                             statsNote ? (" " + statsNote()).c_str() : "");
                std::fclose(f);
            }
}

// Seconds from an arbitrary start: only differences mean anything, and waitUntil() expects a time
// from this same clock.
double SdlWindowPlatform::clock() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlWindowPlatform::waitUntil(double clockSeconds) {
    // Whole milliseconds, rounded down: waking a little early only costs one more look at the clock.
    const double left = clockSeconds - clock();
    // With 16.5 ms left this sleeps 16 ms. Under a millisecond, or past the time, it returns at
    // once, which also keeps a negative number out of the unsigned conversion; the caller checks
    // the clock again.
    if (left > 0.001) SDL_Delay(Uint32(left * 1000.0));
}

bool isWebAddress(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("https://") || starts("http://"))) return false;
    // Unsigned, so the bytes of UTF-8 letters count as 128 and up and pass; as signed characters
    // they would be negative and refused.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

// SDL_OpenURL would hand other schemes to the system as well, hence the check first. True means
// the request was passed on, not that a page opened.
bool SdlWindowPlatform::openUrl(const std::string& url) {
    if (!isWebAddress(url)) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace tamago
