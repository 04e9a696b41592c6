// Mouse, touch, keys and window events. A touch reaches the engine once: SDL's mouse events made up
// from touches are dropped, and the first finger drives the pointer itself.
#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tamago {

// Every size ends up at least 1, which keeps fromWindow from dividing by zero. An unknown drawing
// size falls back to the window's, a scale of 1.
void SdlEventTranslator::setSizes(int windowW, int windowH, int drawW, int drawH) {
    windowW_ = windowW > 0 ? windowW : 1;
    windowH_ = windowH > 0 ? windowH : 1;
    drawW_ = drawW > 0 ? drawW : windowW_;
    drawH_ = drawH > 0 ? drawH : windowH_;
}

// SDL counts y down from the top, the engine up from the bottom. For a 400x800 window drawn at
// 800x1600, (100, 200) becomes (200, 1600 - 400) = (200, 1200).
Vec2 SdlEventTranslator::fromWindow(float x, float y) const {
    const float sx = float(drawW_) / windowW_, sy = float(drawH_) / windowH_;
    return {x * sx, float(drawH_) - y * sy};
}

// Touches are fractions of the window, so the window size plays no part: at 800x1600, (0.25, 0.1)
// becomes (200, 1440).
Vec2 SdlEventTranslator::fromTouch(float nx, float ny) const {
    return {nx * drawW_, (1.0f - ny) * drawH_};
}

// Reports changes only. Losing focus and then being minimized gives one Pause, and the first event
// that resumes gives one Resume.
void SdlEventTranslator::setPaused(bool paused, std::vector<AppEvent>& app) {
    if (paused == paused_) return;
    paused_ = paused;
    app.push_back(paused ? AppEvent::Pause : AppEvent::Resume);
}

// Appends to both lists and never clears them. One event can add two inputs, as a primary finger
// does, and what the window must do itself comes back as the Action.
SdlEventTranslator::Action SdlEventTranslator::translate(const SDL_Event& e, std::vector<InputEvent>& input,
                                                         std::vector<AppEvent>& app) {
    using T = InputEvent::Type;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Presses and releases must alternate: a second press, or a release with no press
            // before it, is dropped.
            if (down == mouseDown_) break;
            mouseDown_ = down;
            input.push_back(
                {down ? T::PointerDown : T::PointerUp, fromWindow(float(e.button.x), float(e.button.y))});
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.push_back({T::PointerMove, fromWindow(float(e.motion.x), float(e.motion.y))});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vec2 p = fromTouch(e.tfinger.x, e.tfinger.y);
            const int id = int(e.tfinger.fingerId);
            const T touch = e.type == SDL_FINGERDOWN ? T::TouchDown
                            : e.type == SDL_FINGERUP ? T::TouchUp
                                                     : T::TouchMove;
            input.push_back({touch, p, id});
            // Claimed before the comparison below, so the first finger's own touch also gives a
            // PointerDown. If finger 1 lifts while finger 2 is still down, finger 2 does not
            // inherit the pointer; the next finger to land takes it.
            if (e.type == SDL_FINGERDOWN && !primaryFinger_) primaryFinger_ = e.tfinger.fingerId;
            if (primaryFinger_ && *primaryFinger_ == e.tfinger.fingerId) {
                const T ptr = e.type == SDL_FINGERDOWN ? T::PointerDown
                              : e.type == SDL_FINGERUP ? T::PointerUp
                                                       : T::PointerMove;
                input.push_back({ptr, p, id});
                // Released only after its PointerUp is queued, so each pointer press gets its end.
                if (e.type == SDL_FINGERUP) primaryFinger_.reset();
            }
            break;
        }
        case SDL_KEYDOWN:
            // Without this a held F11 would keep toggling fullscreen, and a held Escape would go
            // back again and again.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                input.push_back({T::Back, {}});
            else if (e.key.keysym.sym == SDLK_F11)
                return Action::ToggleFullscreen;
            else if (e.key.keysym.sym == SDLK_F12)
                return Action::Report;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
#ifdef __EMSCRIPTEN__
                // A browser tab going to the background. SDL also hides and shows the page's window
                // while it sets it up (as a desktop window is hidden and shown while SDL sets up its
                // renderer), which must not pause a round before it starts: only a hidden page counts.
                case SDL_WINDOWEVENT_HIDDEN:
                    if (EM_ASM_INT({ return document.hidden ? 1 : 0; }) != 0) setPaused(true, app);
                    break;
#endif
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    setPaused(true, app);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
#ifdef __EMSCRIPTEN__
                // Undoes the pause of a hidden page. While SDL sets the window up nothing is
                // paused, so setPaused ignores the event.
                case SDL_WINDOWEVENT_SHOWN:
#endif
                    setPaused(false, app);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // The old sizes stay in use for positions until the caller passes the new ones
                    // to setSizes.
                    return Action::Resized;
                case SDL_WINDOWEVENT_EXPOSED:
                    return Action::Exposed;
                case SDL_WINDOWEVENT_CLOSE:
                    // SDL also sends SDL_QUIT when the last window closes, so closing it can queue
                    // Quit twice.
                    app.push_back(AppEvent::Quit);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // Shares the flag with the focus events, so an app that loses focus on its way to the
            // background still pauses once.
            setPaused(true, app);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false, app);
            break;
        case SDL_QUIT:
            app.push_back(AppEvent::Quit);
            break;
        default:
            break;
    }
    return Action::None;
}

}  // namespace tamago
