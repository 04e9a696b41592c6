// Feeds the scripted events of each frame, and a caught quit signal (SIGTERM, SIGINT, ...) as a quit.
#include "engine/HeadlessPlatform.h"

#include <signal.h>

#include <csignal>

namespace tamago {

namespace {

// Turns a parsed script and a caught signal into the events of one frame after another. The
// handler only stores the signal's number in this variable, and poll() and quitSignal() read it
// later, so nothing else runs inside the handler. poll() keeps a frame count and a cursor into the
// script, so it must be called once per frame and needs the events in frame order, as
// InputScript::parse leaves them.
volatile std::sig_atomic_t gQuitSignal = 0;

extern "C" void onQuitSignal(int signal) {
    gQuitSignal = signal;
}

}  // namespace

void HeadlessPlatform::catchQuitSignals(bool all) {
    // Zeroed flags keep the handler installed after it has run, so a second signal is stored too
    // instead of ending the process.
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    if (all)
        for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

int HeadlessPlatform::quitSignal() {
    return gQuitSignal;
}

void HeadlessPlatform::poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) {
    // The stored number is not cleared here, so once a signal has come each later poll asks to
    // quit again.
    if (gQuitSignal != 0) app.push_back(AppEvent::Quit);
    // Counted before the comparison, so the first poll is frame 1, the lowest number a script may
    // name.
    ++frame_;
    for (; next_ < script_.events.size() && script_.events[next_].frame <= frame_; ++next_) {
        const ScriptEvent& e = script_.events[next_];
        // The engine counts from the bottom.
        const Vec2 pos{static_cast<float>(e.x), static_cast<float>(double(height_) - e.y)};
        switch (e.kind) {
            case ScriptEvent::Kind::Press:
                input.push_back({InputEvent::Type::PointerDown, pos, e.touchId});
                break;
            case ScriptEvent::Kind::Release:
                input.push_back({InputEvent::Type::PointerUp, pos, e.touchId});
                break;
            case ScriptEvent::Kind::Move:
                input.push_back({InputEvent::Type::PointerMove, pos, e.touchId});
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
