/*
 * Wraps the backend's platform so that each poll gathers its events, a caught quit signal and the
 * extra input, shows them to the recorder, and only then appends what post() queued. The safe area
 * comes from the surface, the wrapped platform or a configured device shape.
 */
#include "app/AppPlatform.h"

#include <string>

#include "engine/HeadlessPlatform.h"

namespace tamago {

void AppPlatform::poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) {
    inner_.poll(input, app);
    // The flag turns a signal value that stays non-zero into a single Quit.
    if (watchQuitSignals && !quitSignalled_ && HeadlessPlatform::quitSignal() != 0) {
        app.push_back(AppEvent::Quit);
        quitSignalled_ = true;
    }
    if (extraInput) extraInput(input);
    if (recorder) {
        if (recordedW_ && (recordedW_ != screenWidth() || recordedH_ != screenHeight()))
            recorder->note("the screen became " + std::to_string(screenWidth()) + "x" +
                           std::to_string(screenHeight()) + " pixels; a replay keeps its first size");
        recordedW_ = screenWidth();
        recordedH_ = screenHeight();
        recorder->frame(input, app, screenHeight());
    }
    if (everyFrame) everyFrame();
    app.insert(app.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

RectF AppPlatform::safeArea() const {
    // The surface's safe area, from the top-left as --safe-area; the engine counts from the bottom.
    if (RectF s; deviceW_ <= 0 && backend_.surfaceSafeArea(s))
        return {s.x, float(screenHeight()) - s.y - s.h, s.w, s.h};
    if (deviceW_ <= 0) return inner_.safeArea();
    // A 1080x1920 device in a 540x960 window scales by 0.5 on both axes.
    const float sx = float(screenWidth()) / deviceW_, sy = float(screenHeight()) / deviceH_;
    return {deviceSafe_.x * sx, deviceSafe_.y * sy, deviceSafe_.w * sx, deviceSafe_.h * sy};
}

}  // namespace tamago
