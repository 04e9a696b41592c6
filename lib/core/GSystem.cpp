// Construction, allInit and the small utilities of the system object.
#include <chrono>

#include "engine/Engine.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Image.h"

namespace tamago {

// Brings the system object to a known state and supplies its error, clock and frame-rate helpers.
// The constructor empties the resource slots, while allInit resets drawing, touch and timing
// values for a given frame rate and leaves loaded slots alone. DebugProc does nothing until
// DebugInit(true) has opened the measuring window, to which each later call adds one frame.
QabLib_GSystem::QabLib_GSystem(Engine& engine) : engine_(engine) {
    drCol = {{{0, 120, 255}, {255, 60, 60}, {200, 180, 0}, {0, 255, 90}}};
    for (int i = 0; i < RESDEV_MAX; ++i) resFree(i);
    mTouch.fill(0);
    drRect.assign(DRRECT_MAX, {});
    exBuffer = {};
}

QabLib_GSystem::~QabLib_GSystem() = default;

void QabLib_GSystem::allInit(int fpsValue) {
    ctPP = 0;
    ppNowNumber = 0;
    drCheck = false;
    drRect.assign(DRRECT_MAX, {0, 0, 0, 0, 0});
    fps = static_cast<float>(fpsValue);
    tapTime = 750;
    clickTime = 500;
    clickPremissible = 20;
    isEnableTouch = true;
    mTouch.fill(-1);
    isGrayScale = false;
    FPScheckFlag = false;
}

// Returns 0 so that a caller can record the reason and fail in one statement.
int32_t QabLib_GSystem::refuse(int slot, std::string why) {
    lastError_ = "resource slot " + std::to_string(slot) + ": " + std::move(why);
    return 0;
}

void QabLib_GSystem::ReleaseResouce() {
    engine_.assets().clear();
}

// A later reading can be the smaller one: after 2147483647 comes -2147483648, despite the 64-bit
// return type.
int64_t QabLib_GSystem::retuCurTimeMill() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The platform's tick counter is a signed 32-bit value that wraps; callers get it widened.
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void QabLib_GSystem::DebugInit(bool flag) {
    FPScheckFlag = flag;
    if (flag) debug_ = DebugMonitor{engine_.time().realtimeSinceStartup(), 0.5, 0, 0, 0};
}

void QabLib_GSystem::DebugProc() {
    if (!FPScheckFlag) return;
    auto& time = engine_.time();
    const float dt = time.unscaledDeltaTime();
    // A 0.02 s frame at time scale 1 adds 50. A frame with dt 0 is not divided by, but it still
    // counts below and lowers the average.
    if (dt > 0) debug_.rateSum += time.timeScale() / dt;
    ++debug_.frames;
    const double now = time.realtimeSinceStartup();
    if (now - debug_.windowStart >= debug_.window) {
        debug_.averageRate = static_cast<float>(debug_.rateSum / debug_.frames);
        debug_.rateSum = 0;
        debug_.frames = 0;
        debug_.windowStart = now;
    }
}

}  // namespace tamago
